#!/usr/bin/env python3
"""End-to-end tests of kelvra_export, one group of behaviours per CTest test.

Usage: cli_test.py --exporter PATH --fixtures DIR --samples DIR [--sanitized] GROUP

Every group works on copies of its input in a fresh temporary folder, because the exporter
writes its files beside the input.
"""

import argparse
import bz2
import gzip
import lzma
import os
import pathlib
import re
import resource
import shutil
import subprocess
import sys
import tarfile
import tempfile
import threading
import zlib

EPS_NAMES = [
    "Sys_ID", "RT_Packet_ID", "DATE", "user", "OBC", "vboost_PV1", "vboost_PV2", "vboost_PV3",
    "Battery Volt", "In Curr 1", "In Curr 2", "In Curr 3", "Sun Current", "System Curr",
    "Out Curr 6", "Out Curr 5", "Out Curr 4", "Out Curr 3", "Out Curr 2", "Out Curr 1",
    "Output", "WDT_i2c_left", "WDT_gnd_left", "Cnt_wdt_i2c", "Cnt_wdt_gnd", "WDT_csp_left_1",
    "Cnt_wdt_csp_1", "Boot Counter", "Temp Batt 1", "Temp 4", "Temp 3", "Temp 2", "Temp 1",
    "Boot Cause", "Batt Mode", "PPT mode",
]
EPS_HEADER = "".join(name + ";" for name in EPS_NAMES)

# The CSV line of each row of fixtures/eps_small.sql under a "." locale: the date column holds
# the row's date and time, quoted texts and NULL read as 0, "+7", "2E+2", ".5" and "5." as
# numbers, 15 significant digits at most.
EPS_SMALL_ROWS = {
    1: "1;10;2017-08-29 10:00:00;0;1;4200.5;0;0;8123.25;-12.5;0.0015;100;350.75;380;1;2;3;4;5;"
       "6;63;599;598;3;1;600;0;211;-5.25;10;11;12;13.125;1;2;2;",
    2: "2;11;2017-08-29 10:00:20;0;2;0;7;0.333333333333333;7999;-0.5;200;0.5;5;0;0;0;0;0;0;0;"
       "0;0;0;0;0;0;0;212;-40;1;2;3;4;1;2;2;",
    3: "3;12;2017-08-29 10:00:40;0;3;" + "1;" * 31,
    4: "4;13;2017-08-30 09:00:00;0;2;4100;4000;3900;7420.75;10;20;30;60;400.5;6;5;4;3;2;1;31;"
       "100;200;4;2;300;1;213;18.5;19.5;20.5;21.5;22.5;3;1;2;",
    5: "5;14;2017-08-30 09:00:20;0;1;-1;-2;-3;7400;11;21;31;63;401;6;5;4;3;2;1;31;99;199;4;2;"
       "299;1;213;18.25;19.25;20.25;21.25;22.25;3;1;2;",
}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print(f"FAIL: {what}")


class Workspace:
    """A temporary folder holding copies of the inputs, and a way to run the exporter."""

    def __init__(self, args):
        self.args = args
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="kelvra_cli_"))

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def copy(self, source, name=None):
        target = self.folder / (name or pathlib.Path(source).name)
        shutil.copyfile(source, target)
        return target

    def fixture(self, name, copy_name=None):
        return self.copy(pathlib.Path(self.args.fixtures) / name, copy_name)

    def write(self, name, data):
        path = self.folder / name
        path.write_bytes(data)
        return path

    def run(self, *arguments, env_update=None):
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
        env["LC_ALL"] = "C"
        env.update(env_update or {})
        for key in [k for k, v in env.items() if v is None]:
            del env[key]
        result = subprocess.run(
            [self.args.exporter, *map(str, arguments)], env=env, capture_output=True,
            text=True, timeout=120)
        print(f"$ kelvra_export {' '.join(map(str, arguments))} -> {result.returncode}")
        for line in result.stdout.splitlines():
            print(f"  out: {line}")
        for line in result.stderr.splitlines()[:6]:
            print(f"  err: {line}")
        return result


def csv_lines(path):
    """The lines of a CSV file, after checking that each one ends in CR LF."""
    data = path.read_bytes().decode("ascii")
    check(data.endswith("\r\n"), f"{path.name} ends with CR LF")
    lines = data.split("\r\n")[:-1]
    check(all("\n" not in line and "\r" not in line for line in lines),
          f"{path.name}: every line ends in CR LF")
    return lines


def expect_eps_small_csv(path, row_numbers, decimal="."):
    lines = csv_lines(path)
    expected = [EPS_HEADER] + [EPS_SMALL_ROWS[n].replace(".", decimal) for n in row_numbers]
    check(len(lines) == len(expected), f"{path.name} has {len(expected)} lines, not {len(lines)}")
    for index, (got, want) in enumerate(zip(lines, expected)):
        check(got == want, f"{path.name} line {index + 1}: {got!r} should be {want!r}")


def status_of(path):
    return f"{path} has been written"


# ---------------------------------------------------------------- groups


def test_happy_path(ws):
    """All-days and one-day exports of a fixture, and several files in one run."""
    dump = ws.fixture("eps_small.sql")
    result = ws.run("--profile", "eps", dump)
    check(result.returncode == 0, "all-days export exits 0")
    check(result.stdout == status_of(ws.folder / "eps_small.csv") + "\n",
          "the status line names the CSV file")
    check(result.stderr == "", "nothing on stderr for a clean export")
    # Row 3 comes from OBC 3 and is left out of an all-days load; the last row is kept.
    expect_eps_small_csv(ws.folder / "eps_small.csv", [1, 2, 4, 5])

    result = ws.run("--profile", "eps", "--day", "2017-08-29", dump)
    check(result.returncode == 0, "one-day export exits 0")
    # A one-day load keeps every row of that day, the OBC 3 row included.
    expect_eps_small_csv(ws.folder / "eps_small.csv", [1, 2, 3])

    result = ws.run("--profile=eps", "--day=2017-08-30", dump)
    check(result.returncode == 0, "options written with '=' are accepted")
    expect_eps_small_csv(ws.folder / "eps_small.csv", [4, 5])

    # Two files, one store: the second file's export must not hold the first file's rows.
    empty_day = ws.write("other.2017-08-31.sql", b"INSERT INTO `EPS` VALUES " +
                         b"(9,1,'2017-08-31 00:00:01','ops',1" + b",3" * 31 + b");\n")
    result = ws.run("--profile", "eps", dump, empty_day)
    check(result.returncode == 0, "two files export with status 0")
    check(result.stdout.splitlines() == [status_of(ws.folder / "eps_small.csv"),
                                         status_of(ws.folder / "other.csv")],
          "one status line per file, in the order given, named up to the first '.'")
    other = csv_lines(ws.folder / "other.csv")
    check(other == [EPS_HEADER, "9;1;2017-08-31 00:00:01;0;1;" + "3;" * 31],
          "the second file holds its one row")


def test_samples(ws):
    """Every shipped sample exports every row a reader of the dump finds in it."""
    samples = pathlib.Path(ws.args.samples)
    for profile, pattern, date_column in [("highfreq", "highfreq_*.sql", 1),
                                          ("adcs", "adcs_*.sql", 2), ("eps", "eps_*.sql", 2)]:
        sample_files = sorted(samples.glob(pattern))
        check(len(sample_files) == 1, f"one {pattern} sample")
        for sample in sample_files:
            dump = ws.copy(sample)
            result = ws.run("--profile", profile, dump)
            check(result.returncode == 0, f"{sample.name} exports with status 0")
            csv = ws.folder / (sample.name.split(".")[0] + ".csv")
            rows = expected_sample_rows(dump.read_bytes().decode("ascii"), profile, date_column)
            lines = csv_lines(csv)
            check(len(lines) == len(rows) + 1,
                  f"{csv.name}: {len(rows)} records expected, {len(lines) - 1} written")
            mismatches = [i for i, (got, want) in enumerate(zip(lines[1:], rows)) if got != want]
            check(not mismatches, f"{csv.name}: records {mismatches[:5]} differ from the dump")


def expected_sample_rows(text, profile, date_column):
    """The CSV lines of a sample's rows, read with a quote-aware reader of this test's own."""
    table = {"highfreq": "HighFreq", "adcs": "ADCS", "eps": "EPS"}[profile]
    width = {"highfreq": 117, "adcs": 57, "eps": 36}[profile]
    lines = []
    for values in dump_rows(text, f"INSERT INTO `{table}` VALUES"):
        if profile != "highfreq" and number(values[4]) > 2:
            continue  # a spare on-board computer's row: not part of an all-days load
        check(values[date_column].startswith("'"), "sample dates are quoted")
        numbers = [number(v) for v in values[:width]] + [0.0] * (width - len(values))
        texts = [number_text(n) for n in numbers]
        texts[date_column] = values[date_column][1:20]  # the date and time, as the dump has it
        lines.append("".join(text + ";" for text in texts))
    return lines


def dump_rows(text, prefix):
    """The values of every row of every statement that starts with prefix."""
    rows = []
    start = text.find(prefix)
    while start >= 0:
        i = start + len(prefix)
        while True:
            while text[i] in " \r\n,":
                i += 1
            if text[i] != "(":
                break
            values, current, i = [], "", i + 1
            while text[i] != ")":
                if text[i] == "'":
                    end = i + 1
                    while text[end] != "'":
                        end += 2 if text[end] == "\\" else 1
                    current += text[i:end + 1]
                    i = end + 1
                elif text[i] == ",":
                    values.append(current)
                    current, i = "", i + 1
                else:
                    current += text[i]
                    i += 1
            values.append(current)
            rows.append(values)
            i += 1
        start = text.find(prefix, i)
    return rows


def number(value):
    try:
        return float(value)
    except ValueError:
        return 0.0  # quoted text and NULL


def number_text(value):
    return "%.15G" % value  # as printf writes it: 15 digits at most, no trailing zeros


def test_record_report(ws):
    """--record N writes the TLM report of record N with the value panel's texts."""
    dump = ws.fixture("eps_small.sql")
    result = ws.run("--profile", "eps", "--record", "2", dump)
    check(result.returncode == 0, "export with a report exits 0")
    check(result.stdout.splitlines() == [status_of(ws.folder / "eps_small.csv"),
                                         status_of(ws.folder / "eps_small.tlm")],
          "status lines of the CSV file and of the report")
    lines = csv_lines(ws.folder / "eps_small.tlm")
    check(len(lines) == 21, f"an EPS report has 21 lines, not {len(lines)}")
    if len(lines) == 21:
        check(lines[1] == "=" * 51 and lines[2] == "", "the '=' line and the empty line")
        check(lines[3] == pair_line("Sys_ID", "2.00", "", "RT_Packet_ID", "11.00", ""),
              f"pair line of fields 0 and 1: {lines[3]!r}")
        check(lines[7] == pair_line("Battery Volt", "7999.00", "mV", "In Curr 1", "-0.50", "mA"),
              f"pair line of fields 8 and 9: {lines[7]!r}")
        check(lines[16] == pair_line("Cnt_wdt_csp_1", "0", "", "Boot Counter", "212", ""),
              f"whole-number fields 26 and 27: {lines[16]!r}")
        check(lines[20].startswith("Batt Mode") and len(lines[20]) == 106,
              "the last pair line is fields 34 and 35, 106 characters")


def pair_line(name1, value1, unit1, name2, value2, unit2):
    return (name1.ljust(32) + value1.ljust(10) + unit1.ljust(10) + " |  " + name2.ljust(32) +
            value2.ljust(10) + unit2.ljust(8))


def test_bad_record(ws):
    """A record number outside the loaded records: CSV still written, no report, status 1."""
    dump = ws.fixture("eps_small.sql")
    for record in ["5", "1000"]:
        result = ws.run("--profile", "eps", "--record", record, dump)
        check(result.returncode == 1, f"--record {record} of 4 records exits 1")
        check(f"record {record}" in result.stderr and str(dump) in result.stderr,
              f"--record {record}: stderr names the record and the file")
        check(result.stdout == status_of(ws.folder / "eps_small.csv") + "\n",
              f"--record {record}: the CSV file is still written")
        check(not (ws.folder / "eps_small.tlm").exists(), f"--record {record}: no report")

    # The other files of the run are still processed, each with its own record count.
    second = ws.fixture("eps_small.sql", "second.sql")
    result = ws.run("--profile", "eps", "--day", "2017-08-29", "--record", "3", dump, second)
    check(result.returncode == 0, "record 3 of a 3-record day exists")
    result = ws.run("--profile", "eps", "--day", "2017-08-30", "--record", "3", dump, second)
    check(result.returncode == 1, "record 3 of a 2-record day doesn't")
    check(len(result.stdout.splitlines()) == 2, "both CSV files are still written")

    nothing = ws.write("nothing.sql", b"INSERT INTO `EPS` VALUES " +
                       b"(9,1,'2017-08-31 00:00:01','ops',3" + b",3" * 31 + b");\n")
    result = ws.run("--profile", "eps", "--record", "1", nothing)
    check(result.returncode == 1 and "no TLM report: no record was loaded" in result.stderr,
          "a report of a file without records is refused")
    check(not (ws.folder / "nothing.tlm").exists(), "and not written")


def test_unreadable_file(ws):
    """Missing, unreadable and folder inputs, and an output that can't be written."""
    dump = ws.fixture("eps_small.sql")
    missing = ws.folder / "missing.sql"
    result = ws.run("--profile", "eps", missing, dump)
    check(result.returncode == 1, "a missing file makes the run exit 1")
    check(str(missing) in result.stderr, "stderr names the missing file")
    check(result.stdout == status_of(ws.folder / "eps_small.csv") + "\n",
          "the next file is still exported")
    check(not (ws.folder / "missing.csv").exists(), "no CSV file for a missing input")
    check(not missing.exists(), "the missing input is not created")

    folder = ws.folder / "folder.sql"
    folder.mkdir()
    result = ws.run("--profile", "eps", folder)
    check(result.returncode == 1 and f"{folder}: not a regular file" in result.stderr,
          "a folder is not a dump")

    # A FIFO without a writer blocked the run for good; a device was read without end.
    fifo = ws.folder / "fifo.sql"
    os.mkfifo(fifo)
    zero = ws.folder / "zero.sql"
    zero.symlink_to("/dev/zero")
    for special in [fifo, zero]:
        result = ws.run("--profile", "eps", special, dump)
        check(result.returncode == 1, f"{special.name}: status 1")
        check(f"kelvra_export: {special}: not a regular file\n" in result.stderr,
              f"{special.name}: named as not a regular file")
        check(result.stdout == status_of(ws.folder / "eps_small.csv") + "\n",
              f"{special.name}: the next file is still exported")
        check(not (ws.folder / (special.stem + ".csv")).exists(), f"{special.name}: no CSV")

    if os.geteuid() != 0:  # root reads any file whatever its permissions
        locked = ws.fixture("eps_small.sql", "locked.sql")
        locked.chmod(0)
        result = ws.run("--profile", "eps", locked)
        check(result.returncode == 1 and str(locked) in result.stderr,
              "a file without read permission is reported")

    # A folder where the CSV file should go: the write fails and says where and why.
    blocked = ws.fixture("eps_small.sql", "blocked.sql")
    (ws.folder / "blocked.csv").mkdir()
    result = ws.run("--profile", "eps", "--record", "1", blocked)
    check(result.returncode == 1, "an output that can't be written makes the run exit 1")
    check(str(ws.folder / "blocked.csv") in result.stderr, "stderr names the output path")
    check("has been written" not in result.stderr, "a failed write is not called written")
    check(result.stdout == status_of(ws.folder / "blocked.tlm") + "\n",
          "the report is still written")


def test_odd_inputs(ws):
    """Files that hold no statement of the table write nothing, and an earlier export stays."""
    cases = {
        "empty.sql": b"",
        "other_table.sql": b"INSERT INTO `ADCS` VALUES (1,2,'2017-08-30 00:00:00',0,1);\n",
        "binary.sql": bytes(range(256)) * 4,
    }
    for name, data in cases.items():
        dump = ws.write(name, data)
        earlier = ws.write(name.split(".")[0] + ".csv", b"an earlier export\r\n")
        result = ws.run("--profile", "eps", dump)
        check(result.returncode == 1, f"{name}: status 1")
        check(f"{dump}: holds no INSERT statement of table EPS; nothing written" in result.stderr,
              f"{name}: the error names the file and the table")
        check(result.stdout == "", f"{name}: nothing reported as written")
        check(earlier.read_bytes() == b"an earlier export\r\n", f"{name}: earlier export kept")

    # A statement whose every row the OBC filter holds back: a header-only CSV, with a warning.
    held_back = ws.write("held_back.sql", b"INSERT INTO `EPS` VALUES " +
                         b"(9,1,'2017-08-31 00:00:01','ops',3" + b",3" * 31 + b");\n")
    result = ws.run("--profile", "eps", held_back)
    check(result.returncode == 0, "a statement without rows to keep exports with status 0")
    check(f"{held_back}: warning: no row was loaded" in result.stderr, "and warns")
    check(csv_lines(ws.folder / "held_back.csv") == [EPS_HEADER], "header-only CSV")

    # More rows than the EPS store holds (1000): the rest is left out, with a warning and
    # status 3; --all-rows exports them all.
    rows = ",".join(f"({i},1,'2017-08-30 00:00:00','ops',1" + ",7" * 31 + ")"
                    for i in range(1, 1006))
    dump = ws.write("full.sql", f"INSERT INTO `EPS` VALUES {rows};\n".encode())
    result = ws.run("--profile", "eps", dump)
    check(result.returncode == 3, "rows left out past the capacity: status 3")
    check("warning: 5 rows" in result.stderr, "the rows left out are counted on stderr")
    lines = csv_lines(ws.folder / "full.csv")
    check(len(lines) == 1001 and lines[-1].startswith("1000;"), "the first 1000 rows are exported")
    result = ws.run("--profile", "eps", "--all-rows", "--record", "1005", dump)
    check(result.returncode == 0, "--all-rows: every row exported, status 0")
    check(result.stderr == "", "--all-rows: no warning")
    lines = csv_lines(ws.folder / "full.csv")
    check(len(lines) == 1006 and lines[-1].startswith("1005;"), "--all-rows exports 1005 rows")
    check((ws.folder / "full.tlm").exists(), "--all-rows: a record past 1000 has its report")


def test_usage(ws):
    """Command lines that can't run: a short usage on stderr, status 2, nothing written."""
    dump = ws.fixture("eps_small.sql")
    bad_lines = {
        "no arguments": [],
        "unknown option": ["--profile", "eps", "--colour", dump],
        "unknown profile": ["--profile", "xyz", dump],
        "no profile": [dump],
        "profile without value": ["--profile"],
        "no file": ["--profile", "eps"],
        "record not a number": ["--profile", "eps", "--record", "two", dump],
        "record without value": ["--profile", "eps", dump, "--record"],
        "record 0": ["--profile", "eps", "--record", "0", dump],
        "record -1": ["--profile", "eps", "--record=-1", dump],
        "record beyond int": ["--profile", "eps", "--record", "99999999999", dump],
        "record beyond the store": ["--profile", "eps", "--record", "1001", dump],
        "record with trailing text": ["--profile", "eps", "--record", "3x", dump],
        "missing output folder": ["--profile", "eps", "--output-dir", ws.folder / "no", dump],
        "output folder is a file": ["--profile", "eps", "--output-dir", dump, dump],
    }
    for what, arguments in bad_lines.items():
        result = ws.run(*arguments)
        check(result.returncode == 2, f"{what}: status 2")
        check(result.stderr.startswith("kelvra_export: ") and
              "Usage: kelvra_export" in result.stderr, f"{what}: message and usage on stderr")
        check(len(result.stderr.splitlines()) <= 4 and "Exit status" not in result.stderr,
              f"{what}: a short usage, not the whole help")
        check(result.stdout == "", f"{what}: nothing on stdout")
    check("'--colour'" in ws.run("--profile", "eps", "--colour", dump).stderr,
          "the unknown option is named")
    check("'xyz'" in ws.run("--profile", "xyz", dump).stderr, "the unknown profile is named")
    check("'0'" in ws.run("--profile", "eps", "--record", "0", dump).stderr,
          "the bad record number is named")
    check(f"'{ws.folder / 'no'}' does not exist" in
          ws.run("--profile", "eps", "--output-dir", ws.folder / "no", dump).stderr,
          "a missing output folder does not exist")
    check(f"'{dump}' is not a folder" in
          ws.run("--profile", "eps", "--output-dir", dump, dump).stderr,
          "a file as output folder is not a folder")
    check(not (ws.folder / "eps_small.csv").exists(), "no usage error wrote a file")

    for profile in ["EPS", "Eps", "eps"]:
        result = ws.run("--profile", profile, dump)
        check(result.returncode == 0, f"--profile {profile} is accepted")

    result = ws.run("--help")
    check(result.returncode == 0 and "Usage: kelvra_export" in result.stdout, "--help")
    for option in ["--record", "--day", "--output-dir", "--all-rows", "--version",
                   "Exit status", "cut short"]:
        check(option in result.stdout, f"--help tells of {option}")
    result = ws.run("--version")
    check(result.returncode == 0 and result.stdout.startswith("kelvra_export 1."), "--version")


def test_standard_output(ws):
    """A failed write to standard output is an error, never a silent success."""
    if not os.path.exists("/dev/full"):
        print("note: no /dev/full; not run")
        return
    dump = ws.fixture("eps_small.sql")
    for what, arguments in [("--help", ["--help"]), ("--version", ["--version"]),
                            ("an export", ["--profile", "eps", dump])]:
        with open("/dev/full", "w") as full:
            result = subprocess.run([ws.args.exporter, *map(str, arguments)], stdout=full,
                                    stderr=subprocess.PIPE, text=True, timeout=60)
        check(result.returncode == 1, f"{what} > /dev/full: status 1, not {result.returncode}")
        check("cannot write to standard output" in result.stderr, f"{what}: says why")


def eps_row(i, day="2017-08-30", malformed=False, values=36):
    """An EPS row of `values` values; a malformed one has a stray quote in value 5."""
    row = f"({i},1,'{day} 00:00:{i % 60:02}','ops',1," + ("7'5" if malformed else "7.5")
    return row + ",7" * (values - 6) + ")"


def eps_dump(row_ids, malformed=(), day="2017-08-30", widths=None, end=";\n"):
    """An EPS statement of the rows row_ids, one line; the rows in malformed get a stray quote,
    those in widths the number of values it gives; `end` follows the last row."""
    rows = [eps_row(i, day, i in malformed, (widths or {}).get(i, 36)) for i in row_ids]
    return f"INSERT INTO `EPS` VALUES {','.join(rows)}{end}".encode()


def eps_row_per_line(row_ids, end=";\n"):
    """An EPS statement of the rows row_ids, a row per line, as dump tools write it."""
    return ("INSERT INTO `EPS` VALUES\n" + ",\n".join(eps_row(i) for i in row_ids) + end).encode()


def eps_csv_ids(path):
    """The Sys_ID of every record of an EPS CSV file."""
    return [int(line.split(";")[0]) for line in csv_lines(path)[1:]]


# The exporter's exit statuses, one case a line: the files of a fresh folder, the arguments
# ({name} stands for the path of a file of the folder), the status, texts that stderr must
# hold, and the CSV files that must hold these records (None: must not be written; "kept":
# must hold the bytes it had before the run).
EARLIER = b"an earlier export\r\n"
EXIT_STATUS_CASES = [
    ("clean export",
     {"eps.sql": eps_dump(range(1, 6))},
     ["--profile", "eps", "{eps.sql}"], 0, [], {"eps.csv": [1, 2, 3, 4, 5]}),
    ("two files written cleanly",
     {"a.sql": eps_dump([1, 2]), "b.sql": eps_dump([3])},
     ["--profile", "eps", "{a.sql}", "{b.sql}"], 0, [], {"a.csv": [1, 2], "b.csv": [3]}),
    ("a --day that matches no row: header-only CSV and a warning",
     {"eps.sql": eps_dump(range(1, 4)), "eps.csv": EARLIER},
     ["--profile", "eps", "--day", "2017-09-01", "{eps.sql}"], 0,
     ["{eps.sql}: warning: no row of day 2017-09-01 was loaded"], {"eps.csv": []}),
    ("--output-dir writes there under the same names",
     {"in/eps.2017-08-30.sql": eps_dump([1, 2]), "out/": None},
     ["--profile", "eps", "--output-dir", "{out/}", "{in/eps.2017-08-30.sql}"], 0, [],
     {"out/eps.csv": [1, 2], "in/eps.csv": None}),
    ("malformed rows: named, the first 10, then counted",
     {"eps.sql": eps_dump(range(1, 16), malformed=range(3, 15))},
     ["--profile", "eps", "{eps.sql}"], 3,
     ["{eps.sql}: row 3 is malformed and was not loaded\n",
      "{eps.sql}: row 12 is malformed and was not loaded\n",
      "{eps.sql}: 2 more malformed rows were not loaded, 12 in all\n"],
     {"eps.csv": [1, 2, 15]}),
    ("malformed rows in one file, the other clean",
     {"a.sql": eps_dump([1, 2, 3], malformed=[2]), "b.sql": eps_dump([4])},
     ["--profile", "eps", "{a.sql}", "{b.sql}"], 3,
     ["{a.sql}: row 2 is malformed and was not loaded\n"], {"a.csv": [1, 3], "b.csv": [4]}),
    ("malformed rows, and a file that fails",
     {"a.sql": eps_dump([1, 2, 3], malformed=[2])},
     ["--profile", "eps", "{a.sql}", "{missing.sql}"], 1,
     ["{missing.sql}: No such file or directory"], {"a.csv": [1, 3], "missing.csv": None}),
    ("a file that can't be read",
     {"b.sql": eps_dump([4]), "folder.sql/": None, "folder.csv": EARLIER},
     ["--profile", "eps", "{folder.sql/}", "{b.sql}"], 1,
     ["{folder.sql/}: not a regular file"], {"b.csv": [4], "folder.csv": "kept"}),
    ("no statement of the profile's table: nothing written",
     {"eps.sql": eps_dump([1, 2]), "eps.csv": EARLIER},
     ["--profile", "adcs", "{eps.sql}"], 1,
     ["{eps.sql}: holds no INSERT statement of table ADCS; nothing written"],
     {"eps.csv": "kept"}),
    ("the output would replace the input itself",
     {"data.csv": eps_dump([1, 2])},
     ["--profile", "eps", "{data.csv}"], 1,
     ["{data.csv}: not exported: {data.csv} is the input file itself"], {"data.csv": "kept"}),
    ("the output would replace another input of the run",
     {"eps.sql": eps_dump([1, 2]), "eps.csv": EARLIER},
     ["--profile", "eps", "--record", "1", "{eps.sql}", "{eps.csv}"], 1,
     ["{eps.sql}: not exported: {eps.csv} is an input file of this run"],
     {"eps.csv": "kept"}),
    ("two inputs, one output path: the first keeps it",
     {"eps.2017-08-29.sql": eps_dump([1, 2], day="2017-08-29"),
      "eps.2017-08-30.sql": eps_dump([3], day="2017-08-30")},
     ["--profile", "eps", "{eps.2017-08-29.sql}", "{eps.2017-08-30.sql}"], 1,
     ["{eps.2017-08-30.sql}: not exported: {eps.csv} was written for {eps.2017-08-29.sql} "
      "already in this run"], {"eps.csv": [1, 2]}),
    ("the same input twice",
     {"eps.sql": eps_dump([1])},
     ["--profile", "eps", "{eps.sql}", "{eps.sql}"], 1,
     ["{eps.sql}: not exported: {eps.csv} was written for {eps.sql} already"], {"eps.csv": [1]}),
    ("a usage error",
     {"eps.sql": eps_dump([1])},
     ["--profile", "eps", "--record", "0", "{eps.sql}"], 2, ["Usage: kelvra_export"],
     {"eps.csv": None}),
    ("rows past the capacity",
     {"eps.sql": eps_dump(range(1, 1003))},
     ["--profile", "eps", "{eps.sql}"], 3,
     ["{eps.sql}: warning: 2 rows left out, the store holds 1000 records"],
     {"eps.csv": list(range(1, 1001))}),
    ("rows past the capacity, --all-rows",
     {"eps.sql": eps_dump(range(1, 1003))},
     ["--profile", "eps", "--all-rows", "{eps.sql}"], 0, [],
     {"eps.csv": list(range(1, 1003))}),
    ("rows of another width",
     {"eps.sql": eps_dump(range(1, 6), widths={2: 37, 4: 6})},
     ["--profile", "eps", "{eps.sql}"], 3,
     ["{eps.sql}: warning: 2 rows hold 6 to 37 values where the EPS table has 36, the first "
      "is row 2; values are read by position"], {"eps.csv": [1, 2, 3, 4, 5]}),
    ("an empty row is malformed",
     {"eps.sql": eps_dump([1]).replace(b";", b",(),") + eps_dump([2])[25:]},
     ["--profile", "eps", "{eps.sql}"], 3,
     ["{eps.sql}: row 2 is malformed and was not loaded"], {"eps.csv": [1, 2]}),
    ("one line cut after a row",
     {"eps.sql": eps_dump(range(1, 4), end="")},
     ["--profile", "eps", "{eps.sql}"], 3,
     ["{eps.sql} ends inside a statement of the table: it may be cut short"],
     {"eps.csv": [1, 2, 3]}),
    ("row per line cut after a line's comma (head -n)",
     {"eps.sql": eps_row_per_line(range(1, 4), end=",\n")},
     ["--profile", "eps", "{eps.sql}"], 3,
     ["{eps.sql} ends inside a statement of the table: it may be cut short"],
     {"eps.csv": [1, 2, 3]}),
    ("row per line cut after a row's \")\"",
     {"eps.sql": eps_row_per_line(range(1, 4), end="\n")},
     ["--profile", "eps", "{eps.sql}"], 3,
     ["{eps.sql} ends inside a statement of the table: it may be cut short"],
     {"eps.csv": [1, 2, 3]}),
    ("--insert-ignore --complete-insert --skip-quote-names",
     {"eps.sql": eps_dump([1, 2]).replace(
         b"INSERT INTO `EPS` VALUES",
         b"INSERT IGNORE INTO EPS (" +
         ", ".join(name.replace(" ", "_") for name in EPS_NAMES).encode() +
         b") VALUES")},
     ["--profile", "eps", "{eps.sql}"], 0, [], {"eps.csv": [1, 2]}),
    ("a column list of another width",
     {"eps.sql": eps_dump([1, 2]).replace(
         b"INSERT INTO `EPS` VALUES",
         b"REPLACE INTO `EPS` (" + b", ".join(f"`c{i}`".encode() for i in range(37)) +
         b") VALUES")},
     ["--profile", "eps", "{eps.sql}"], 3,
     ["{eps.sql}: warning: the EPS statement names 37 columns where the table has 36; values "
      "are read by position"], {"eps.csv": [1, 2]}),
    ("row per line, whole",
     {"eps.sql": eps_row_per_line(range(1, 4)) + b"UNLOCK TABLES;\n"},
     ["--profile", "eps", "{eps.sql}"], 0, [], {"eps.csv": [1, 2, 3]}),
]


def test_exit_statuses(ws):
    """Each exit status from the cases above: 0 clean, 1 a file failed, 2 usage, 3 rows not as
    read."""
    for index, (what, files, arguments, status, errors, outputs) in enumerate(EXIT_STATUS_CASES):
        folder = ws.folder / f"case{index}"
        folder.mkdir()

        def path(name):
            return str(folder / name.rstrip("/")) if name else name

        for name, data in files.items():
            target = folder / name.rstrip("/")
            target.parent.mkdir(parents=True, exist_ok=True)
            if data is None:
                target.mkdir()
            else:
                target.write_bytes(data)
        before = {name: (folder / name).read_bytes() for name, data in files.items()
                  if data is not None}

        def fill(text):
            return re.sub(r"\{([^}]*)\}", lambda m: path(m.group(1)), text)

        result = ws.run(*[fill(argument) for argument in arguments])
        check(result.returncode == status,
              f"{what}: status {status}, not {result.returncode}")
        for error in errors:
            check("kelvra_export: " + fill(error) in result.stderr or
                  (status == 2 and fill(error) in result.stderr),
                  f"{what}: stderr holds {fill(error)!r}")
        if not errors and status == 0:
            check(result.stderr == "", f"{what}: nothing on stderr")
        for name, expected in outputs.items():
            output = folder / name
            if expected is None:
                check(not output.exists(), f"{what}: {name} is not written")
            elif expected == "kept":
                check(output.read_bytes() == before[name], f"{what}: {name} is left as it was")
            else:
                check(output.exists() and eps_csv_ids(output) == expected,
                      f"{what}: {name} holds the records {expected}")
                check(f"{output} has been written" in result.stdout,
                      f"{what}: {name} reported as written")


def test_locale(ws):
    """The decimal separator comes from the environment's locale, "." when there is none."""
    dump = ws.fixture("eps_small.sql")
    for what, env in [("LC_ALL=C", {"LC_ALL": "C"}),
                      ("no locale variables", {"LC_ALL": None}),
                      ("unknown locale", {"LC_ALL": "xx_XX.UTF-8"})]:
        result = ws.run("--profile", "eps", "--record", "2", dump, env_update=env)
        check(result.returncode == 0, f"{what}: status 0")
        expect_eps_small_csv(ws.folder / "eps_small.csv", [1, 2, 4, 5], ".")
        check("7999.00" in (ws.folder / "eps_small.tlm").read_text(), f"{what}: '.' in report")

    # A comma locale, compiled into the temporary folder so that no system setup is needed.
    locales = ws.folder / "locales"
    locales.mkdir()
    made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8",
                           str(locales / "de_DE.UTF-8")], capture_output=True)
    if made.returncode not in (0, 1) or not (locales / "de_DE.UTF-8").exists():
        print("note: no de_DE locale source (package 'locales'); comma cases not run")
        return
    for what, env in [("LC_ALL", {"LC_ALL": "de_DE.UTF-8"}),
                      ("LC_NUMERIC", {"LC_ALL": None, "LC_NUMERIC": "de_DE.UTF-8"}),
                      ("LANG", {"LC_ALL": None, "LANG": "de_DE.UTF-8"})]:
        env["LOCPATH"] = str(locales)
        result = ws.run("--profile", "eps", "--record", "2", dump, env_update=env)
        check(result.returncode == 0, f"German {what}: status 0")
        # Dump numbers are read with "." whatever the locale; only the output uses ",".
        expect_eps_small_csv(ws.folder / "eps_small.csv", [1, 2, 4, 5], ",")
        check("7999,00" in (ws.folder / "eps_small.tlm").read_text(), f"German {what}: report")

    # The size of compressed data before their damage is a number like any other.
    data = gzip.compress(eps_row_per_line(range(1, 20001)))
    cut = ws.write("cut.sql.gz", data[:len(data) // 2])
    result = ws.run("--profile", "eps", cut,
                    env_update={"LC_ALL": "de_DE.UTF-8", "LOCPATH": str(locales)})
    check(result.returncode == 3, f"German, cut short: status 3, not {result.returncode}")
    check(re.search(r"compressed data damaged after \d,\d+ MB", result.stderr),
          "German, cut short: the MB with a decimal comma")


def test_large_record_report(ws):
    """A report of a record far into a large dump: the exporter's store holds a few thousand
    records at a time, and the report must still be that record's, as must its CSV line."""
    def row(number):
        values = [str(number), f"'2017-08-{20 + number % 3} 10:{number // 60 % 60:02d}:"
                               f"{number % 60:02d}'"]
        # Forms the CSV copies from the dump's text, and forms it reads as numbers.
        forms = ["{}", "{}.25", "-{}.5", "{}.50", "1234567890123{}", "{}e-7", "NULL", "' {} '"]
        for column in range(2, 117):
            values.append(forms[(number + column) % len(forms)].format(number * 7 + column))
        return "(" + ",".join(values) + ")"

    rows = 9000
    statement = "INSERT INTO `HighFreq` VALUES "
    ws.write("large.sql", (statement + ",".join(row(n) for n in range(1, rows + 1)) +
                           ";\n").encode())
    for record in [1, 4097, 8999]:
        result = ws.run("--profile", "highfreq", "--record", record, ws.folder / "large.sql")
        check(result.returncode == 0, f"--record {record} of {rows} records exits 0")
        ws.write("alone.sql", (statement + row(record) + ";\n").encode())
        result = ws.run("--profile", "highfreq", "--record", "1", ws.folder / "alone.sql")
        check(result.returncode == 0, f"the row of record {record} alone exports")
        report = (ws.folder / "large.tlm").read_bytes()
        check(report == (ws.folder / "alone.tlm").read_bytes(),
              f"the report of record {record} is that of its row alone")
        line = csv_lines(ws.folder / "large.csv")[record]
        check(line == csv_lines(ws.folder / "alone.csv")[1],
              f"the CSV line of record {record} is that of its row alone")


def generation_dump(generation, rows):
    """An EPS dump, a row per line, whose rows' value 5 is `generation`."""
    lines = [f"({i},1,'2017-08-30 00:00:{i % 60:02}','ops',1,{generation}" + ",7" * 30 + ")"
             for i in range(1, rows + 1)]
    return ("INSERT INTO `EPS` VALUES\n" + ",\n".join(lines) + ";\n").encode()


def write_in_lines(path, data, pause=0.0):
    """Writes `data` over `path` as a dump tool does: shortened first, then a line at a time."""
    import time
    with open(path, "wb", buffering=0) as out:
        for line in data.splitlines(keepends=True):
            out.write(line)
            if pause:
                time.sleep(pause)


def check_one_generation(path, rows, what):
    """The CSV at `path` holds the `rows` rows of one dump."""
    lines = csv_lines(path)[1:]
    generations = {line.split(";")[5] for line in lines}
    check(len(lines) == rows, f"{what}: {rows} rows exported, not {len(lines)}")
    check(len(generations) == 1, f"{what}: the rows of one dump, not of {sorted(generations)}")


def test_changing_files(ws):
    """A dump written over the file while it is exported, and one still being written."""
    dump = ws.folder / "pass.sql"
    csv = ws.folder / "pass.csv"
    rows = 20000
    dump.write_bytes(generation_dump(0, rows))
    done = threading.Event()

    def rewrite():
        generation = 1
        while not done.is_set():
            write_in_lines(dump, generation_dump(generation, rows))
            generation += 1

    writer = threading.Thread(target=rewrite)
    writer.start()
    statuses = []
    try:
        for attempt in range(50):
            result = ws.run("--profile", "eps", "--all-rows", dump)
            statuses.append(result.returncode)
            check(result.returncode in (0, 1, 3), f"run {attempt}: status {result.returncode}")
            if result.returncode == 0:
                check_one_generation(csv, rows, f"run {attempt}")
            if result.returncode == 1:
                check("changed while it was read; nothing written" in result.stderr or
                      "holds no INSERT statement" in result.stderr,
                      f"run {attempt}: says why nothing was written")
    finally:
        done.set()
        writer.join()
    print(f"statuses of 50 runs during rewrites: {sorted(statuses)}")
    check(not list(ws.folder.glob("*.tmp-*")), "no temporary file left behind")

    # Still being written, a line at a time: never a short CSV called whole.
    csv.unlink(missing_ok=True)
    data = generation_dump(7, 7000)
    writer = threading.Thread(target=write_in_lines, args=(dump, data, 0.0002))
    writer.start()
    try:
        while writer.is_alive():
            result = ws.run("--profile", "eps", "--all-rows", dump)
            check(result.returncode != 0 or len(csv_lines(csv)) == 7001,
                  "a dump still being written is not exported as whole")
            check(result.returncode == 0 or "changed while it was read" in result.stderr or
                  "ends inside a statement of the table: it may be cut short" in result.stderr or
                  "holds no INSERT statement" in result.stderr,
                  "a dump still being written says why")
    finally:
        writer.join()
    result = ws.run("--profile", "eps", "--all-rows", dump)
    check(result.returncode == 0, "once written, the dump exports whole")
    check_one_generation(csv, 7000, "the dump written whole")


def test_names(ws):
    """Names with control bytes are shown escaped, as ls quotes them."""
    folder = ws.folder / "dumps"
    folder.mkdir()
    name = "a\nb\x1b[31m'c.sql"
    dump = ws.write(f"dumps/{name}", eps_dump([1, 2]))
    result = ws.run("--profile", "eps", dump)
    check(result.returncode == 0, "a name with control bytes exports")
    shown = f"'{folder}/a'$'\\n''b'$'\\033''[31m'\\''c.csv' has been written"
    check(result.stdout == shown + "\n", f"the written file is named escaped: {shown!r}")
    check("\x1b" not in result.stdout + result.stderr, "no escape byte reaches the terminal")
    missing = ws.folder / "gone\n.sql"
    result = ws.run("--profile", "eps", missing)
    check(f"'{ws.folder}/gone'$'\\n''.sql': No such file or directory" in result.stderr,
          "an error names the file escaped")


def test_address_space(ws):
    """A dump far larger than the address space the exporter may take exports all the same."""
    if ws.args.sanitized:
        print("note: a sanitized exporter can't run under an address-space limit; not run")
        return
    dump = ws.folder / "large.sql"
    row = ",7" * 30 + ")"
    with open(dump, "wb") as out:
        out.write(b"INSERT INTO `EPS` VALUES ")
        block = ",".join(f"({i},1,'2017-08-30 00:00:{i % 60:02}','ops',1,7.5{row}"
                         for i in range(1, 10001)).encode()
        for _ in range(140):  # about 140 MB
            out.write(block + b",")
        out.write(b"(0,1,'2017-08-30 00:00:00','ops',1,7.5" + row.encode() + b";\n")
    limit = 100 * 1000 * 1024

    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    result = subprocess.run([ws.args.exporter, "--profile", "eps", "--all-rows", str(dump)],
                            capture_output=True, text=True, timeout=300, preexec_fn=limited)
    print(f"$ (ulimit -v 100000; kelvra_export --profile eps --all-rows large.sql) -> "
          f"{result.returncode} {result.stderr.strip()}")
    check(result.returncode == 0, "exported within 100 MB of address space")
    lines = sum(1 for _ in open(ws.folder / "large.csv", "rb"))
    check(lines == 1 + 140 * 10000 + 1, f"every row exported ({lines} lines)")

def packed(data, tool):
    """`data` compressed by the tool of that name: gzip, bzip2 and xz through python's own
    modules, zstd and lz4 through their command-line tools."""
    if tool == "gzip":
        return gzip.compress(data)
    if tool == "bzip2":
        return bz2.compress(data, 1)  # blocks of 100 kB, as bzip2 -1 writes them
    if tool == "xz":
        return lzma.compress(data)
    # lz4 in blocks of 64 kB, not of 4 MB: a cut then leaves whole blocks before it.
    options = ["-B4"] if tool == "lz4" else []
    return subprocess.run([tool, "-q", "-c", *options], input=data, capture_output=True,
                          check=True).stdout


COMPRESSIONS = [("gzip", ".gz"), ("bzip2", ".bz2"), ("xz", ".xz"), ("zstd", ".zst"),
                ("lz4", ".lz4")]


def test_compressed(ws):
    """Compressed dumps export as the plain dump does, whatever their name; damaged data export
    the rows before the damage with status 3; a tar archive is refused; a bomb stops as too
    large for memory."""
    plain = (pathlib.Path(ws.args.fixtures) / "eps_small.sql").read_bytes()
    cases = [(tool, f"eps_small.2017-08-30.sql{suffix}", packed(plain, tool))
             for tool, suffix in COMPRESSIONS]
    cases += [("plain text named .gz", "eps_small.sql.gz", plain),
              ("gzip named .sql", "eps_small.sql", gzip.compress(plain)),
              ("two gzip members", "eps_small.gz",
               gzip.compress(plain[:300]) + gzip.compress(plain[300:]))]
    for what, name, data in cases:
        folder = ws.folder / what.replace(" ", "_")
        folder.mkdir()
        dump = folder / name
        dump.write_bytes(data)
        result = ws.run("--profile", "eps", dump)
        check(result.returncode == 0, f"{what}: exported with status 0")
        check(result.stdout == status_of(folder / "eps_small.csv") + "\n",
              f"{what}: the CSV is named after the path before its first '.'")
        check(result.stderr == "", f"{what}: nothing on stderr")
        expect_eps_small_csv(folder / "eps_small.csv", [1, 2, 4, 5])

    # Cut short: the rows before the cut are exported, the damage named, status 3.
    rows = eps_row_per_line(range(1, 5001))
    for tool, suffix in COMPRESSIONS:
        data = packed(rows, tool)
        dump = ws.write(f"cut{suffix}", data[:len(data) * 2 // 3])
        result = ws.run("--profile", "eps", "--all-rows", dump)
        check(result.returncode == 3, f"{tool} cut short: status 3, not {result.returncode}")
        check(re.search(rf"kelvra_export: {re.escape(str(dump))}: compressed data damaged after "
                        r"0\.\d\d MB; the rows before it were loaded\n", result.stderr),
              f"{tool} cut short: the damage is named")
        check("ends inside a statement" not in result.stderr,
              f"{tool} cut short: the damage alone is named, not the statement it cuts")
        ids = eps_csv_ids(ws.folder / "cut.csv")
        check(20 < len(ids) < 5000 and ids == list(range(1, len(ids) + 1)),
              f"{tool} cut short: the rows before the cut are exported ({len(ids)})")

    # A tar archive holds files, not a dump.
    archive = ws.folder / "dumps.tar.gz"
    with tarfile.open(archive, "w:gz") as tar:
        tar.add(pathlib.Path(ws.args.fixtures) / "eps_small.sql", arcname="eps_small.sql")
    result = ws.run("--profile", "eps", archive)
    check(result.returncode == 1, f"tar.gz: status 1, not {result.returncode}")
    check(f"kelvra_export: {archive}: it holds a tar archive, not a dump; take the dump out of "
          "it with tar first\n" in result.stderr, "tar.gz: refused with its reason")
    check(not (ws.folder / "dumps.csv").exists(), "tar.gz: nothing written")

    # A bomb: a few kB that unpack to a row of 300 MB, under 100 MB of address space.
    if ws.args.sanitized:
        print("note: a sanitized exporter can't run under an address-space limit; not run")
        return
    compressor = zlib.compressobj(9, zlib.DEFLATED, 31)
    bomb = compressor.compress(b"INSERT INTO `EPS` VALUES (1,7,'2017-08-30 00:00:00','")
    block = b"a" * (1 << 20)
    for _ in range(300):
        bomb += compressor.compress(block)
    bomb += compressor.compress(b"',1);\n") + compressor.flush()
    dump = ws.write("bomb.sql.gz", bomb)
    check(len(bomb) < 400_000, f"the bomb is small ({len(bomb)} bytes)")
    limit = 100 * 1000 * 1024

    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    def check_too_large(dump, what):
        """Exports `dump` under 100 MB of address space: status 1, "file too large for memory",
        nothing written."""
        result = subprocess.run([ws.args.exporter, "--profile", "eps", str(dump)],
                                capture_output=True, text=True, timeout=300,
                                preexec_fn=limited)
        print(f"$ (ulimit -v 100000; kelvra_export --profile eps {dump.name}) -> "
              f"{result.returncode} {result.stderr.strip()}")
        check(result.returncode == 1, f"{what}: status 1, not {result.returncode}")
        check(result.stderr == f"kelvra_export: {dump}: file too large for memory\n",
              f"{what}: too large for memory")
        check(not dump.with_name(dump.name.split(".")[0] + ".csv").exists(),
              f"{what}: nothing written")

    check_too_large(dump, "bomb")

    # A bomb of nothing: rows, then 300 MB of line breaks, which the exporter never holds but
    # must not unpack to their end either.
    compressor = zlib.compressobj(9, zlib.DEFLATED, 31)
    bomb = compressor.compress((pathlib.Path(ws.args.fixtures) / "eps_small.sql").read_bytes())
    block = b"\n" * (1 << 20)
    for _ in range(300):
        bomb += compressor.compress(block)
    bomb += compressor.flush()
    check_too_large(ws.write("blank_bomb.sql.gz", bomb), "blank bomb")


# Limits of the fields of eps_small.sql's records (1, 2, 4, 5 become records 1 to 4): Battery
# Volt 8123.25, 7999, 7420.75, 7400; Sun Current 350.75 first; Temp Batt 1 -40 second; Temp 1
# 13.125, 4, 22.5, 22.25. Values on a bound are inside it.
EPS_SMALL_LIMITS = (b"[eps]\r\n"
                    b"Battery Volt = 7000, 7410, 8000, 8100\r\n"
                    b"Sun Current = , , 350.75,\r\n"
                    b"Temp Batt 1 = -40, , ,\r\n"
                    b"Temp 1 = , , 20,\r\n")


def test_limits(ws):
    """--limits: a line per excursion after the file's CSV line, red first; exit status 4 when a
    red bound was crossed, after 2 and 1 but before 3."""
    dump = ws.fixture("eps_small.sql")
    limits = ws.write("limits.ini", EPS_SMALL_LIMITS)
    result = ws.run("--profile", "eps", "--limits", limits, dump)
    expected = [
        f"{ws.folder}/eps_small.csv has been written",
        f"{dump}: Battery Volt: red, record 1 (2017-08-29 10:00:00 UTC), 1 record, worst 8123.25",
        f"{dump}: Temp 1: yellow, records 3 (2017-08-30 09:00:00 UTC) to 4 "
        f"(2017-08-30 09:00:20 UTC), 2 records, worst 22.5 at record 3",
        f"{dump}: Battery Volt: yellow, record 4 (2017-08-30 09:00:20 UTC), 1 record, worst 7400",
    ]
    check(result.stdout.splitlines() == expected, "the excursions, red first, then by time")
    check(result.returncode == 4 and result.stderr == "", "a red bound crossed: status 4")

    yellow_only = ws.write("yellow.ini", EPS_SMALL_LIMITS.replace(b"8100", b"8200"))
    result = ws.run("--profile", "eps", "--limits", yellow_only, dump)
    check(result.returncode == 0 and "Battery Volt: yellow, record 1 " in result.stdout,
          "yellow only: the lines, and status 0")

    # The day narrows the records the lines count, as in the viewers.
    result = ws.run("--profile", "eps", "--limits", limits, "--day", "2017-08-30", dump)
    check(result.returncode == 0 and
          f"{dump}: Temp 1: yellow, records 1 (2017-08-30 09:00:00 UTC) to 2" in result.stdout,
          "--day: records counted within the day, no red, status 0")

    bad = ws.write("bad.ini", b"[EPS]\nBattery Volts = 1, 2, 3, 4\nTemp 1 = , , x,\n"
                              b"Battery Volt = , , , 8100\n")
    result = ws.run("--profile", "eps", "--limits", bad, dump)
    check(f"kelvra_export: {bad}: line 2: unknown field \"Battery Volts\"; the other lines "
          f"apply" in result.stderr, "an unknown field is named with its line")
    check(f"{bad}: line 3: \"x\" is not a number" in result.stderr, "so is a bad number")
    check(result.returncode == 4 and "Battery Volt: red, record 1 " in result.stdout,
          "the good line still applies")

    for what, files, status in [
            ("red, and a malformed row: 4 before 3",
             {"m.sql": ws.fixture("eps_small.sql").read_bytes().replace(b"'ops',1,4200.5",
                                                                        b"'ops',1,42'00.5")},
             4),
            ("red, and a file that fails: 1 before 4", {"m.sql": None}, 1)]:
        for name, data in files.items():
            (ws.folder / name).unlink(missing_ok=True)
            if data is not None:
                ws.write(name, data)
        result = ws.run("--profile", "eps", "--limits", limits, dump, ws.folder / "m.sql")
        check(result.returncode == status, f"{what}: status {status}, not {result.returncode}")

    for what, path, reason in [("a missing file", ws.folder / "none.ini", "does not exist"),
                               ("a folder", ws.folder, "can't be read: not a regular file")]:
        result = ws.run("--profile", "eps", "--limits", path, dump)
        check(result.returncode == 2 and f"limits file '{path}' {reason}" in result.stderr,
              f"{what} as --limits: a usage error that says so")
        check("has been written" not in result.stdout, f"{what}: nothing exported")


GROUPS = {name[len("test_"):]: f for name, f in globals().items() if name.startswith("test_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exporter", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--sanitized", action="store_true")
    parser.add_argument("group", choices=sorted(GROUPS))
    args = parser.parse_args()
    ws = Workspace(args)
    try:
        GROUPS[args.group](ws)
    finally:
        ws.close()
    print(f"{args.group}: {'FAILED' if failures else 'passed'}"
          f" ({len(failures)} failed checks)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
