#!/usr/bin/env python3
"""Runs two builds of kelvra_export on the same dumps and compares their outputs byte for byte.

Usage: scripts/compare-exports.py --before EXPORTER_A --after EXPORTER_B [--dumps N]
                                  [--keep DIR] [--seed SEED] [--timeout SECONDS]

It writes N dumps per table (default 30; at least 18 for every kind below), the same on
every run for a given seed, and takes the samples in samples/*.sql as well. The kinds of
dump, taken in turn:

  one-line, one-line-crlf      one statement on one line (LF or CR LF line ends)
  statements                   the rows split into several statements, one per line
  row-per-line(-crlf)          a row per line, as Debian 12's mariadb-dump writes, in one
                               or several statements, with CR LF or mixed line ends
  other-tables                 statements of other tables before, between and after, two
                               statements on one line, the table's prefix in a comment
                               and in another table's quoted text
  statement-forms              column lists (also of another number of columns), IGNORE,
                               REPLACE, bare and database-qualified names, any case, VALUE
  malformed(-row-per-line)     a stray quote (81'25), a quoted text cut by a line break, a
                               missing ")", "()", a "(" or a blank inside a value
  quoted-texts                 texts with \\' '' "),(" "," and ";" in any column, blanks
  row-widths                   rows of fewer and more values, up to 200 more
  over-capacity(-statements)   ADCS and EPS: 1001 rows none held back, 2000 and 2600 rows
                               (statements over 512 KB), exactly 1000; HighFreq: 4097 to
                               6000 rows, one dump over 4 MB
  cut-short                    a statement without its ";", a file ending inside a
                               statement or a quoted text
  odd-dates                    dates with fractions, NULL, short, out of order
  obc-values                   OBC values around 2 (2.0000000001, 21e-1, '3', NULL, ...)
  tiny                         statements of one or two rows
  no-rows                      an empty file, other tables only, a statement without rows

Every dump but the tiny ones spans several days, and its numbers mix mysqldump's plain
forms with odd ones: negatives, -0, 1.5e-7, 2E+20, 17-digit decimals such as
0.30000000000000004, 1e400, 5e-324, +5, .5, 5., leading and trailing zeros, NULL.

Each dump is exported six times by each exporter, each time in a fresh folder holding a
copy of it: all days; one day of the dump; --record 1; --record of the middle record;
--day (the first day) --record 2 --output-dir; and the dump followed by another dump of
the same table, with --record of the middle record. The exit statuses, standard output,
standard error (its folder paths written as <RUN>) and every file in the two folders must
be equal. A sanitizer report on standard error, a crash or a run past --timeout is a
difference as well. Prints one line per difference and a summary; exits 1 on any
difference, 0 when all are equal. With --keep, DIR/dumps holds the dumps and
DIR/runs/DUMP/RUN the two folders and each side's arguments and status, stdout and stderr.

--all-rows is never used, so builds without it compare too.
"""

import argparse
import os
import pathlib
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from datetime import datetime, timedelta
from typing import List, Optional, Tuple

DEFAULT_SEED = 20170830
DEFAULT_TIMEOUT = 600


@dataclass(frozen=True)
class Profile:
    name: str  # as --profile takes it
    table: str
    width: int  # values a row holds
    date_index: int
    user_index: int
    obc_index: Optional[int]  # the value that the row filter reads in all-days loads


PROFILES = [
    Profile("highfreq", "HighFreq", 117, 1, 2, None),
    Profile("adcs", "ADCS", 57, 2, 3, 4),
    Profile("eps", "EPS", 36, 2, 3, 4),
]

RECIPES = [
    "one-line",
    "one-line-crlf",
    "statements",
    "row-per-line",
    "row-per-line-crlf",
    "other-tables",
    "statement-forms",
    "malformed",
    "malformed-row-per-line",
    "quoted-texts",
    "row-widths",
    "over-capacity",
    "over-capacity-statements",
    "cut-short",
    "odd-dates",
    "obc-values",
    "tiny",
    "no-rows",
]

# Numbers a dump tool may write that take other roads than plain decimals.
ODD_NUMBERS = [
    "-0", "-0.0", "0.0", "0", "+0", "-0e0", "0.1", "0.30000000000000004", "0.7999999999999999",
    "1.5e-7", "2E+20", "1e-5", "-8e-05", "1.92294e-06", "1E5", "1e+05", "1.0e-05", "1E-4",
    "0.0001", "-0.0001", "0.00010", "0.000099999", "0.00009999999999999999", "1e-320",
    "5e-324", "4.9406564584124654e-324", "2.2250738585072014e-308", "1.7976931348623157e308",
    "1.7976931348623157E+308", "1e308", "1e400", "-1e400", "1e-400", "9.999999999999999e14",
    "123456789012345678901234567890", "18446744073709551615", "-9223372036854775808",
    "9007199254740993", "999999999999999", "-999999999999999", "1000000000000000",
    "100000000000000", "999999999999999.9", "99999999999999.99", "0.999999999999999",
    "0.9999999999999999", "1.50", "007", "-007.50", "10.", "5.", ".5", "-.5", "+.5", "+5",
    "+1.5e3", "+.5E-2", "5.E3", ".5e1", "1.000000000000000", "0.123456789012345",
    "0.1234567890123456", "123456.789012345", "1234567.89012345678", "3.14159265358979",
    "12345.6789012", "-12345.67890123", "2147483647", "2147483648", "-2147483649",
    "4294967296", "1e15", "1e16", "-1e16", "0.5", "2.5", "-2.5", "0.05", "0.005", "0.015",
    "1.005", "99.995", "-99.995", "NULL", "NULL", "NULL",
]

# Texts that reach the number reader only in malformed or unusual rows.
STRANGE_NUMBERS = ["1e", "1e+", "1.2.3", "0x1F", "--1", "inf", "nan", "-", "+", ".", "e5",
                   "12abc", "1_000", "1e5.5", "+-3"]

QUOTED_TEXTS = [
    "'ops'", "'ground'", "'pass (AOS)'", r"'it\'s'", "'O''Brien'", "'a),(b'", "'x,y'",
    "'say \"hi\"'", "''", r"'back\\slash'", "'('", "')'", "'),('", "'semi;colon'",
    r"'line\nbreak'", r"'tab\there'", r"'\0'", "'Gr\u00fc\u00dfe'", "'caf\udce9'", r"'\''",
    "''''", r"'end\\'", "'12.5'", "'2017-08-30 12:00:00'", r"'a\\\'b'", "'--'", "'/*'",
    "'-- not a comment'", r"'\"),(\"'",
]

OBC_COMMON = ["1", "2", "1", "2", "1", "2", "3"]
OBC_ODD = ["0", "2.0", "2.0000000001", "1.9999999999", "3e0", "2e0", ".2e1", "21e-1",
           "+3", "-5", "NULL", "'3'", "'1'", "2.5", "1e400", "-0", "20e-1", "2.", "3.",
           "4294967298", "-1e400", "0.2E1", "2.00000000000000000001"]

ODD_DATES = ["'{d} {t}.789'", "NULL", "'{d}'", "''", "'{d}T{t}'", "'0000-00-00 00:00:00'",
             "' {d} {t}'", "'{d} {t}' ", "'{d}  {t}'", "'{d} {t} extra'", "'{d}"
             + r"\'" + " {t}'"]


def plain_number(rng: random.Random) -> str:
    """A number as mysqldump writes a double or an integer column."""
    r = rng.random()
    if r < 0.3:
        return str(rng.randint(-500, 5000))
    if r < 0.7:
        return repr(round(rng.uniform(-1000, 10000), rng.choice((1, 2, 2, 3))))
    if r < 0.82:
        return repr(round(rng.uniform(-1, 1), rng.choice((2, 3, 4, 5, 6))))
    if r < 0.92:
        return str(rng.randint(0, 255))
    return repr(round(rng.gauss(0, 50), 2))


def digits_number(rng: random.Random) -> str:
    """13 to 18 digits with a point somewhere, decorated: the edges of the fifteen digits."""
    count = rng.randint(13, 18)
    digits = "".join(rng.choice("0123456789") for _ in range(count))
    point = rng.randint(0, count)
    text = digits[:point] + "." + digits[point:] if rng.random() < 0.85 else digits
    if rng.random() < 0.3:
        text = "-" + text
    elif rng.random() < 0.1:
        text = "+" + text
    return text


def exponent_number(rng: random.Random) -> str:
    mantissa = rng.uniform(1, 10) * rng.choice((1, -1))
    exponent = rng.randint(-330, 310)
    text = f"{mantissa:.{rng.randint(0, 17)}e}"
    head, tail = text.split("e")
    value = int(tail) + exponent
    sign = "-" if value < 0 else rng.choice(("+", "+", ""))
    tail_digits = str(abs(value))
    if rng.random() < 0.5:
        tail_digits = tail_digits.rjust(2, "0")
    return head + rng.choice("eE") + sign + tail_digits


def odd_number(rng: random.Random) -> str:
    r = rng.random()
    if r < 0.45:
        return rng.choice(ODD_NUMBERS)
    if r < 0.55:
        return repr(rng.random() * 10 ** rng.randint(-6, 9))
    if r < 0.62:
        return repr(round(rng.uniform(0, 10), 1) + round(rng.uniform(0, 10), 1))
    if r < 0.78:
        return exponent_number(rng)
    if r < 0.9:
        return digits_number(rng)
    text = plain_number(rng)
    forms = [lambda t: "+" + t if not t.startswith("-") else t,
             lambda t: t + "0" if "." in t else t + ".",
             lambda t: "00" + t if not t.startswith("-") else "-00" + t[1:],
             lambda t: t + "000"]
    return rng.choice(forms)(text)


class DumpWriter:
    """Builds one dump of one table: the text of the file and the days its rows hold."""

    def __init__(self, profile: Profile, index: int, seed: int):
        self.profile = profile
        self.index = index
        self.recipe = RECIPES[index % len(RECIPES)]
        self.occurrence = index // len(RECIPES)
        self.profile_number = PROFILES.index(profile)
        self.rng = random.Random(f"{seed}/{profile.name}/{index}")
        self.days: List[str] = []
        self.next_id = self.rng.randint(1, 90000)
        self.malformed_turn = 0
        self.obc_common = OBC_COMMON
        self.table = profile.table
        self.prefix = f"INSERT INTO `{self.table}` VALUES"

    # --- rows -----------------------------------------------------------------------------

    def times(self, count: int, day_count: int, shuffled: bool = False) -> List[datetime]:
        start = datetime(2016, 1, 1) + timedelta(days=self.rng.randint(0, 1800))
        seconds = sorted(self.rng.randint(0, day_count * 86400 - 1) for _ in range(count))
        # Every day holds at least one row, so that a day filter keeps a part.
        for day in range(min(day_count, count)):
            seconds[day * count // day_count] = day * 86400 + self.rng.randint(0, 86399)
        seconds.sort()
        result = [start + timedelta(seconds=s) for s in seconds]
        if shuffled:
            self.rng.shuffle(result)
        return result

    def odd_rate(self, row_number: int, count: int) -> float:
        # The first and the middle row carry many odd values: they are the TLM reports' rows.
        if row_number in (0, count // 2, (count - 1) // 2):
            return 0.5
        r = self.rng.random()
        if r < 0.65:
            return 0.0
        return self.rng.choice((0.05, 0.1, 0.2, 0.5))

    def values(self, when: Optional[datetime], odd: float, obc_odd: float = 0.03,
               text_rate: float = 0.0) -> List[str]:
        p = self.profile
        rng = self.rng
        values = []
        for j in range(p.width):
            if j == 0:
                values.append(str(self.next_id))
                self.next_id += 1
            elif j == p.date_index:
                values.append(f"'{when:%Y-%m-%d %H:%M:%S}'" if when else "NULL")
            elif j == p.user_index:
                values.append(rng.choice(QUOTED_TEXTS) if rng.random() < 0.3 else "'ops'")
            elif j == p.obc_index:
                values.append(rng.choice(OBC_ODD) if rng.random() < obc_odd
                              else rng.choice(self.obc_common))
            elif text_rate and rng.random() < text_rate:
                values.append(rng.choice(QUOTED_TEXTS))
            elif odd and rng.random() < odd:
                values.append(odd_number(rng))
            else:
                values.append(plain_number(rng))
        return values

    def day_of(self, when: datetime) -> None:
        day = f"{when:%Y-%m-%d}"
        if day not in self.days:
            self.days.append(day)

    def rows(self, count: int, day_count: int, shuffled: bool = False, obc_odd: float = 0.03,
             text_rate: float = 0.0, odd_scale: float = 1.0) -> List[str]:
        result = []
        for number, when in enumerate(self.times(count, day_count, shuffled)):
            self.day_of(when)
            odd = self.odd_rate(number, count) * odd_scale
            result.append("(" + ",".join(self.values(when, odd, obc_odd, text_rate)) + ")")
        return result

    def malformed_row(self, when: datetime) -> str:
        """A row that the loader must leave out, of each kind in turn."""
        p = self.profile
        rng = self.rng
        values = self.values(when, 0.1)
        column = rng.randint(max(p.date_index, p.user_index) + 1, p.width - 1)
        kind = self.malformed_turn % 8
        self.malformed_turn += 1
        if kind == 0:
            values[column] = "81'25"
        elif kind == 1:
            values[p.user_index] = "'first part\nsecond part'"
        elif kind == 2:
            return "(" + ",".join(values)  # no ")": the next row's "(" follows the ","
        elif kind == 3:
            return "()"
        elif kind == 4:
            values[column] = "12 34"
        elif kind == 5:
            values[column] = "(3"
        elif kind == 6:
            values[column] = rng.choice(STRANGE_NUMBERS)
        else:
            values[column] = "'unclosed"
        return "(" + ",".join(values) + ")"

    def other_width_row(self, when: datetime) -> str:
        p = self.profile
        width = self.rng.choice((p.width - 1, p.width + 1, p.width + 7, p.width + 200, 3,
                                 p.date_index + 1, 1, p.width - 10))
        values = self.values(when, 0.2)
        while len(values) < width:
            values.append(plain_number(self.rng))
        return "(" + ",".join(values[:width]) + ")"

    def other_rows(self, count: int, width: int, quote_prefix: bool = False) -> List[str]:
        """Rows of another table: an id, a date, a text and numbers."""
        rows = []
        for when in self.times(count, 2):
            values = [str(self.rng.randint(1, 9999)), f"'{when:%Y-%m-%d %H:%M:%S}'",
                      self.rng.choice(QUOTED_TEXTS)]
            values += [plain_number(self.rng) for _ in range(width - 3)]
            if quote_prefix:
                values[2] = ("'" + self.prefix.replace("'", "''") + " (1,2,''" +
                             f"{when:%Y-%m-%d %H:%M:%S}" + "'',3),(4,5,6)'")
            rows.append("(" + ",".join(values) + ")")
        return rows

    # --- statements -----------------------------------------------------------------------

    def column_list(self, count: int, quoted: bool = True) -> str:
        names = [f"c{i}" for i in range(count)]
        names[self.profile.date_index] = "DATE"
        return "(" + ", ".join(f"`{n}`" if quoted else n for n in names) + ")"

    def statement_form(self) -> str:
        t = self.table
        w = self.profile.width
        forms = [
            f"INSERT INTO `{t}` VALUES",
            f"INSERT INTO `{t}` {self.column_list(w)} VALUES",
            f"INSERT IGNORE INTO `{t}` VALUES",
            f"REPLACE INTO `{t}` VALUES",
            f"INSERT INTO {t} VALUES",
            f"INSERT IGNORE INTO {t} {self.column_list(w, False)} VALUES",
            f"insert into `{t}` values",
            f"INSERT LOW_PRIORITY INTO `gs`.`{t}` VALUES",
            f"INSERT DELAYED INTO gs.{t} VALUE",
            f"INSERT HIGH_PRIORITY IGNORE `{t}` VALUES",
            f"REPLACE LOW_PRIORITY `{t}` VALUE",
            f"Insert Into `{t}` Values",
            f"INSERT INTO `{t}` {self.column_list(w + 1)} VALUES",
            f"REPLACE INTO `{t}` {self.column_list(w - 1)} VALUES",
        ]
        return self.rng.choice(forms)

    def other_tables(self) -> List[str]:
        t = self.table
        names = [f"{t}_old", f"{t}2", t.lower(), f"gs`.`{t}_old"]
        names += [p.table for p in PROFILES if p.table != t]
        return names

    def other_statement(self, quote_prefix: bool = False) -> str:
        name = self.rng.choice(self.other_tables())
        rows = self.other_rows(self.rng.randint(1, 6), self.rng.randint(4, 40), quote_prefix)
        return f"INSERT INTO `{name}` VALUES " + ",".join(rows) + ";"

    def one_line(self, rows: List[str], prefix: Optional[str] = None) -> str:
        return (prefix or self.prefix) + self.rng.choice((" ", " ", " ", "")) + ",".join(rows) + ";"

    def row_per_line(self, rows: List[str], prefix: Optional[str] = None) -> str:
        first_apart = self.rng.random() < 0.5
        head = (prefix or self.prefix) + ("\n" if first_apart else " ")
        return head + ",\n".join(rows) + ";"

    def split(self, rows: List[str], largest: int) -> List[List[str]]:
        parts = []
        at = 0
        while at < len(rows):
            size = self.rng.randint(1, largest)
            parts.append(rows[at:at + size])
            at += size
        return parts

    # --- files ----------------------------------------------------------------------------

    def header(self) -> List[str]:
        t = self.table
        columns = ",\n".join(f"  `c{i}` double DEFAULT NULL" for i in range(self.profile.width))
        return [
            "-- MySQL dump 10.13  Distrib 5.7.19, for Linux (x86_64)",
            "--",
            "-- Host: localhost    Database: kelvra_ground",
            "-- ------------------------------------------------------",
            "/*!40101 SET NAMES utf8 */;",
            "/*!40103 SET TIME_ZONE='+00:00' */;",
            "",
            "--",
            f"-- Table structure for table `{t}`",
            "--",
            "",
            f"DROP TABLE IF EXISTS `{t}`;",
            f"CREATE TABLE `{t}` (\n{columns},\n  PRIMARY KEY (`c0`)\n) ENGINE=InnoDB;",
            "",
            "--",
            f"-- Dumping data for table `{t}`",
            "--",
            "",
            f"LOCK TABLES `{t}` WRITE;",
            f"/*!40000 ALTER TABLE `{t}` DISABLE KEYS */;",
        ]

    def trailer(self) -> List[str]:
        t = self.table
        return [f"/*!40000 ALTER TABLE `{t}` ENABLE KEYS */;", "UNLOCK TABLES;",
                "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;", "",
                "-- Dump completed on 2017-08-30 23:58:11"]

    def row_count(self) -> int:
        if self.profile.name == "highfreq":
            return self.rng.randint(20, 300)
        return self.rng.randint(20, 400)

    def day_count(self) -> int:
        return self.rng.choice((2, 2, 3, 3, 4, 5))

    def build(self) -> Tuple[str, str]:
        """The file's name and its text (lone surrogates stand for bytes that are not UTF-8)."""
        recipe = self.recipe
        rng = self.rng
        body: List[str] = []
        line_end = "\n"
        end_with_newline = True
        p = self.profile
        if recipe in ("one-line", "one-line-crlf"):
            body.append(self.one_line(self.rows(self.row_count(), self.day_count())))
            line_end = "\r\n" if recipe.endswith("crlf") else "\n"
        elif recipe == "statements":
            for part in self.split(self.rows(self.row_count(), self.day_count()), 60):
                body.append(self.one_line(part))
        elif recipe in ("row-per-line", "row-per-line-crlf"):
            rows = self.rows(self.row_count(), self.day_count())
            parts = self.split(rows, len(rows)) if self.occurrence % 2 else [rows]
            body += [self.row_per_line(part) for part in parts]
            if recipe.endswith("crlf"):
                line_end = "\r\n" if self.occurrence % 2 == 0 else "mixed"
        elif recipe == "other-tables":
            body.append(self.other_statement())
            parts = self.split(self.rows(self.row_count(), self.day_count()), 50)
            for number, part in enumerate(parts):
                body.append(self.one_line(part))
                r = rng.random()
                if number == len(parts) // 2 or r < 0.1:
                    # Two statements on one line, the table's second.
                    body[-1] = self.other_statement() + body[-1]
                elif r < 0.4:
                    body.append(self.other_statement())
            body.append(self.other_statement(quote_prefix=True))
            body.insert(1, "-- " + self.prefix + " (1,2,'2017-08-30 00:00:00',3,4);")
            body.append("/* " + self.prefix + " (1,2,'2017-08-30 00:00:00',3,4); */")
            body.append(self.other_statement())
        elif recipe == "statement-forms":
            for part in self.split(self.rows(self.row_count(), self.day_count()), 40):
                form = self.statement_form()
                body.append(self.one_line(part, form) if rng.random() < 0.6
                            else self.row_per_line(part, form))
        elif recipe in ("malformed", "malformed-row-per-line"):
            count = max(self.row_count(), 200)
            rows = self.rows(count, self.day_count())
            for at in range(rng.randint(2, 12), len(rows), 15):
                rows[at] = self.malformed_row(self.times(1, 1)[0])
            rows[-1] = rows[-1].rstrip(")")  # a missing ")" before the ";"
            if recipe == "malformed":
                body.append(self.one_line(rows))
            else:
                body += [self.row_per_line(part) for part in self.split(rows, 80)]
                line_end = "\r\n"
        elif recipe == "quoted-texts":
            rows = self.rows(self.row_count(), self.day_count(), text_rate=0.12)
            spaced = []
            for row in rows:
                if rng.random() < 0.3:
                    row = row.replace(",", ", ")  # blanks before values, inside texts too
                spaced.append(row)
            body.append(self.prefix + " " + ", ".join(spaced) + ";")
        elif recipe == "row-widths":
            rows = self.rows(self.row_count(), self.day_count())
            for at in range(1, len(rows), 9):
                rows[at] = self.other_width_row(self.times(1, 1)[0])
            body.append(self.one_line(rows))
        elif recipe == "over-capacity":
            obc_odd = 0.03
            if p.name == "highfreq":
                count = (6000, 4097)[self.occurrence % 2]
            else:
                count = (1001, 2600, 1000)[self.occurrence % 3]
                if count != 2600:
                    # No row held back: one row past the capacity, or exactly as many.
                    self.obc_common = ["1", "2"]
                    obc_odd = 0.0
            # Plain rows mostly, as the fast roads of the reader take them.
            body.append(self.one_line(self.rows(count, self.day_count(), obc_odd=obc_odd,
                                                odd_scale=0.2)))
        elif recipe == "over-capacity-statements":
            count = 4500 if p.name == "highfreq" else 2000
            rows = self.rows(count, self.day_count(), odd_scale=0.2)
            size = 1100 if p.name == "highfreq" else 150
            for at in range(0, count, size):
                body.append(self.one_line(rows[at:at + size]))
        elif recipe == "cut-short":
            parts = self.split(self.rows(self.row_count(), self.day_count()), 40)
            parts = parts if len(parts) >= 3 else parts + [parts[-1][-1:], parts[-1][-1:]]
            body += [self.one_line(part) for part in parts]
            body[1] = body[1][:-1]  # a statement without ";" before the next one
            variant = (self.profile_number + self.occurrence) % 3
            if variant == 1:
                body[-1] = body[-1][:-1]  # the last statement without ";", the trailer follows
            else:
                last = body[-1]
                if variant == 0:
                    cut = rng.randint(len(last) // 3, len(last) - 2)
                else:
                    text_at = last.rfind("'ops'", 0, len(last) * 2 // 3)
                    cut = text_at + 3 if text_at > 0 else len(last) // 2
                body[-1] = last[:cut]
                end_with_newline = False
        elif recipe == "odd-dates":
            rows = self.rows(self.row_count(), self.day_count(), shuffled=True)
            for at in range(0, len(rows), 7):
                when = self.times(1, 1)[0]
                values = self.values(when, 0.05)
                values[p.date_index] = rng.choice(ODD_DATES).format(
                    d=f"{when:%Y-%m-%d}", t=f"{when:%H:%M:%S}")
                rows[at] = "(" + ",".join(values) + ")"
            body.append(self.one_line(rows))
        elif recipe == "obc-values":
            body.append(self.one_line(self.rows(self.row_count(), self.day_count(), obc_odd=0.6)))
        elif recipe == "tiny":
            for _ in range(rng.randint(1, 3)):
                body.append(self.one_line(self.rows(rng.randint(1, 2), 1)))
        elif recipe == "no-rows":
            variant = (self.profile_number + self.occurrence) % 3
            if variant == 0:
                return self.file_name(), ""
            if variant == 1:
                body += [self.other_statement() for _ in range(3)]
            else:
                body += [self.prefix + " ;", self.prefix + ";"]
        else:
            raise AssertionError(recipe)

        lines = self.header() + body
        if end_with_newline:
            lines += self.trailer()
        text = "\n".join(lines) + ("\n" if end_with_newline else "")
        if line_end == "\r\n":
            text = text.replace("\n", "\r\n")
        elif line_end == "mixed":
            pieces = text.split("\n")
            text = pieces[0] + "".join(rng.choice(("\n", "\r\n")) + piece for piece in pieces[1:])
        return self.file_name(), text

    def file_name(self) -> str:
        base = f"{self.profile.name}_{self.index:02d}_{self.recipe}"
        kind = self.index % 7
        if kind == 3:
            return f"{base}.{self.days[0] if self.days else '2017-08-30'}.sql"  # a second "."
        if kind == 5:
            return base.replace("_", " ", 1) + ".sql"  # a blank in the name
        if kind == 6 and self.index % 2 == 0:
            return base + "_\u00e9t\u00e9.sql"
        return base + ".sql"


@dataclass
class Dump:
    key: str  # names the dump's run folders: ASCII, no "." or blank
    name: str
    profile: Profile
    path: pathlib.Path
    days: List[str]


def encode(text: str) -> bytes:
    # Lone surrogates stand for bytes that are not UTF-8 (a Latin-1 é).
    return text.encode("utf-8", "surrogateescape")


def make_dumps(folder: pathlib.Path, count: int, seed: int) -> List[Dump]:
    dumps = []
    for profile in PROFILES:
        for index in range(count):
            writer = DumpWriter(profile, index, seed)
            name, text = writer.build()
            path = folder / name
            path.write_bytes(encode(text))
            days = sorted(writer.days) or ["2017-08-30"]
            dumps.append(Dump(f"{profile.name}-{index:02d}", name, profile, path, days))
    return dumps


def sample_dumps(folder: pathlib.Path) -> List[Dump]:
    samples = pathlib.Path(__file__).resolve().parent.parent / "samples"
    dumps = []
    for path in sorted(samples.glob("*.sql")):
        profile = next((p for p in PROFILES if path.name.lower().startswith(p.name)), None)
        if profile is None:
            continue
        copy = folder / path.name
        shutil.copyfile(path, copy)
        days = sorted(set(re.findall(rb"'(\d{4}-\d{2}-\d{2}) \d", copy.read_bytes())))
        dumps.append(Dump(f"{profile.name}-sample-{len(dumps) + 1}", path.name, profile, copy,
                          [d.decode() for d in days] or ["2017-08-30"]))
    return dumps


# --- running and comparing ----------------------------------------------------------------

SANITIZER_REPORT = re.compile(
    rb"^.*(AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|ThreadSanitizer|"
    rb"MemorySanitizer|runtime error:).*$", re.MULTILINE)


@dataclass
class Outcome:
    status: str  # "exit 0", "signal 11", "timed out after 600 s"
    stdout: bytes
    stderr: bytes
    files: dict  # relative path -> bytes


def run_exporter(exporter: str, args: List[str], folder: pathlib.Path,
                 timeout: float) -> Outcome:
    process = subprocess.Popen([exporter] + args, cwd=folder, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               start_new_session=True)
    try:
        stdout, stderr = process.communicate(timeout=timeout)
        code = process.returncode
        status = f"exit {code}" if code >= 0 else f"signal {-code}"
    except subprocess.TimeoutExpired:
        # The exporter's own process group: a wrapper's children end with it.
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        stdout, stderr = process.communicate()
        status = f"timed out after {timeout:g} s"
    marker = str(folder).encode()
    files = {}
    for path in sorted(folder.rglob("*")):
        name = str(path.relative_to(folder))
        if path.is_symlink():
            files[name] = b"a symlink to " + os.fsencode(os.readlink(path))
        elif path.is_dir():
            files[name + "/"] = b"a folder"
        else:
            files[name] = path.read_bytes()
    return Outcome(status, stdout.replace(marker, b"<RUN>"), stderr.replace(marker, b"<RUN>"),
                   files)


def first_difference(a: bytes, b: bytes) -> str:
    at = 0
    step = 1 << 16
    while at < min(len(a), len(b)) and a[at:at + step] == b[at:at + step]:
        at += step
    end = min(len(a), len(b), at + step)
    while at < end and a[at] == b[at]:
        at += 1
    line = a.count(b"\n", 0, at) + 1
    start = max(0, at - 24)

    def excerpt(data: bytes) -> str:
        if at < len(data):
            return repr(data[start:at + 24])
        return f"end of data after {data[start:at]!r}"

    return (f"byte {at} (line {line}; {len(a)} vs {len(b)} bytes): "
            f"before {excerpt(a)}, after {excerpt(b)}")


def compare(before: Outcome, after: Outcome) -> List[str]:
    differences = []
    if before.status != after.status:
        differences.append(f"status: before {before.status}, after {after.status}")
    for side, outcome in (("before", before), ("after", after)):
        if not outcome.status.startswith("exit "):
            differences.append(f"{side} did not end normally: {outcome.status}")
        report = SANITIZER_REPORT.search(outcome.stderr)
        if report:
            differences.append(f"sanitizer report on {side}'s stderr: "
                               f"{report.group(0).decode(errors='replace').strip()[:160]}")
    for stream in ("stdout", "stderr"):
        a, b = getattr(before, stream), getattr(after, stream)
        if a != b:
            differences.append(f"{stream} differs at {first_difference(a, b)}")
    for name in sorted(set(before.files) | set(after.files)):
        if name not in after.files:
            differences.append(f"file {name!r} written by before only")
        elif name not in before.files:
            differences.append(f"file {name!r} written by after only")
        elif before.files[name] != after.files[name]:
            differences.append(f"file {name!r} differs at "
                               f"{first_difference(before.files[name], after.files[name])}")
    return differences


def record_count(outcome: Outcome, csv_name: str) -> int:
    data = outcome.files.get(csv_name)
    return max(0, data.count(b"\n") - 1) if data is not None else 0


def csv_name_of(file_name: str) -> str:
    return file_name.split(".", 1)[0] + ".csv"


class Comparison:
    def __init__(self, before: str, after: str, work: pathlib.Path, timeout: float,
                 keep: bool):
        self.exporters = {"before": before, "after": after}
        self.work = work
        self.keep = keep  # also keep each run's status, stdout and stderr beside its folder
        self.timeout = timeout
        self.runs = 0
        self.runs_differing = 0
        self.differences = 0

    def run_both(self, dump: Dump, run: str, args: List[str], inputs: List[Dump],
                 subfolder: Optional[str] = None) -> Tuple[Outcome, Outcome]:
        outcomes = {}
        for side, exporter in self.exporters.items():
            folder = self.work / "runs" / dump.key / run / side
            folder.mkdir(parents=True)
            if subfolder:
                (folder / subfolder).mkdir()
            for item in inputs:
                shutil.copyfile(item.path, folder / item.name)
            full = [a.replace("{RUN}", str(folder)) for a in args]
            outcomes[side] = run_exporter(exporter, full, folder, self.timeout)
            if self.keep:
                (folder.parent / f"{side}.status").write_text(
                    " ".join(full) + "\n" + outcomes[side].status + "\n")
                (folder.parent / f"{side}.stdout").write_bytes(outcomes[side].stdout)
                (folder.parent / f"{side}.stderr").write_bytes(outcomes[side].stderr)
        differences = compare(outcomes["before"], outcomes["after"])
        self.runs += 1
        if differences:
            self.runs_differing += 1
            self.differences += len(differences)
            for difference in differences:
                print(f"{dump.name} [{run}]: {difference}", flush=True)
        return outcomes["before"], outcomes["after"]

    def run_dump(self, dump: Dump, companion: Dump) -> None:
        p = dump.profile.name
        file = f"{{RUN}}/{dump.name}"
        csv = csv_name_of(dump.name)
        before, after = self.run_both(dump, "all-days", ["--profile", p, file], [dump])
        count = record_count(before, csv) or record_count(after, csv)
        middle = str(max(1, (count + 1) // 2))
        day = dump.days[len(dump.days) // 2]
        self.run_both(dump, "day", ["--profile", p, "--day", day, file], [dump])
        self.run_both(dump, "record-1", ["--profile", p, "--record", "1", file], [dump])
        self.run_both(dump, "record-middle", ["--profile", p, "--record", middle, file], [dump])
        self.run_both(dump, "day-record-output-dir",
                      ["--profile", p, "--day", dump.days[0], "--record", "2",
                       "--output-dir", "{RUN}/out", file], [dump], subfolder="out")
        inputs = [dump] if companion is dump else [dump, companion]
        self.run_both(dump, "two-files",
                      ["--profile", p.upper(), "--record", middle, file] +
                      [f"{{RUN}}/{item.name}" for item in inputs[1:]] +
                      ([file] if companion is dump else []), inputs)


RUNS_PER_DUMP = 6


def executable(text: str) -> str:
    path = shutil.which(text) if os.sep not in text else text
    if path is None or not os.path.isfile(path) or not os.access(path, os.X_OK):
        raise argparse.ArgumentTypeError(f"{text!r} is not an executable file")
    return os.path.abspath(path)


def main() -> int:
    parser = argparse.ArgumentParser(
        description="Compare the outputs of two kelvra_export builds byte for byte.",
        epilog=__doc__.split("\n\n", 2)[2], formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--before", required=True, type=executable, metavar="EXPORTER_A",
                        help="the kelvra_export of the build before the change")
    parser.add_argument("--after", required=True, type=executable, metavar="EXPORTER_B",
                        help="the kelvra_export of the build after the change")
    parser.add_argument("--dumps", type=int, default=30, metavar="N",
                        help="dumps written per table (default 30)")
    parser.add_argument("--keep", type=pathlib.Path, metavar="DIR",
                        help="keep the dumps and every run's folder in DIR (new or empty)")
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED,
                        help=f"seed of the dumps (default {DEFAULT_SEED})")
    parser.add_argument("--timeout", type=float, default=DEFAULT_TIMEOUT, metavar="SECONDS",
                        help=f"end a run of an exporter after this long "
                             f"(default {DEFAULT_TIMEOUT})")
    options = parser.parse_args()
    if options.dumps < 0:
        parser.error("--dumps must be 0 or more")

    if options.keep:
        work = options.keep.resolve()
        if work.exists() and (not work.is_dir() or any(work.iterdir())):
            parser.error(f"--keep {options.keep}: not a new or empty folder")
        work.mkdir(parents=True, exist_ok=True)
    else:
        work = pathlib.Path(tempfile.mkdtemp(prefix="compare-exports-"))
    if "." in str(work):
        # An exporter that cuts the whole path at its first "." would write outside the runs.
        if not options.keep:
            shutil.rmtree(work)
        parser.error(f"the work folder {work} holds a \".\"; name another with --keep")
    try:
        dump_folder = work / "dumps"
        dump_folder.mkdir()
        dumps = make_dumps(dump_folder, options.dumps, options.seed) + sample_dumps(dump_folder)
        comparison = Comparison(options.before, options.after, work, options.timeout,
                                bool(options.keep))
        for profile in PROFILES:
            of_profile = [d for d in dumps if d.profile == profile]
            for at, dump in enumerate(of_profile):
                comparison.run_dump(dump, of_profile[(at + 1) % len(of_profile)])
    finally:
        if not options.keep:
            shutil.rmtree(work, ignore_errors=True)

    head = f"{len(dumps)} dumps x {RUNS_PER_DUMP} runs"
    if comparison.differences == 0:
        print(f"{head}: all outputs byte for byte equal")
        return 0
    print(f"{head}: {comparison.differences} differences in {comparison.runs_differing} "
          f"of {comparison.runs} runs")
    return 1


if __name__ == "__main__":
    sys.exit(main())
