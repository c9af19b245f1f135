#!/usr/bin/env python3
"""Writes the small sample dumps in samples/, one per table, as dump tools write them.

- highfreq_2017-08-30.sql: classic layout, every statement on one line, the table split
  over two statements.
- adcs_2017-08-30.sql: a row per line, as Debian 12's mariadb-dump writes it, split over two
  statements.
- eps_2017-08-30.sql: classic layout, one statement, CR LF line ends.

The output is the same on every run (seeded random numbers, no clock).
Usage: scripts/make-samples.py [output folder, default samples/ of the repository]
"""

import math
import pathlib
import random
import sys
from datetime import datetime, timedelta

DAYS = ["2017-08-28", "2017-08-29", "2017-08-30"]
PASSES_PER_DAY = 4
TEXT_WITH_MARKS = r"'pass (AOS), O\'Neil on console'"

HIGHFREQ_COLUMNS = (
    "Sys_HighFreq_ID DATE user frame_num TM_VALID_MASK TM_UTC TM_OnBoardTimer UnitID "
    "MASTER_SLAVE TM_Mission_Mode HEARTBEAT_Stat SW_Flags OBC_wdt_rx_fail ADC_mode "
    "ADC_attdet_flag ADC_sens_mag_1 ADC_sens_mag_2 ADC_sens_mag_3 ADC_sens_gyr_1 "
    "ADC_sens_gyr_2 ADC_sens_gyr_3 ADC_sens_sun_1 ADC_sens_sun_2 ADC_sens_sun_3 "
    "ADC_sens_sun_4 ADC_sens_sun_5 ADC_sens_sun_6 ADC_bdot_past_1 ADC_bdot_past_2 "
    "ADC_bdot_past_3 ADC_sens_mag_filt_1 ADC_sens_mag_filt_2 ADC_sens_mag_filt_3 "
    "ADC_gyr_temp ADC_state_flag ADC_mode_count ADC_light_flag ADC_state_q_1 ADC_state_q_2 "
    "ADC_state_q_3 ADC_state_q_4 ADC_state_om_1 ADC_state_om_2 ADC_state_om_3 ADC_error_1 "
    "ADC_error_2 ADC_error_3 ADC_errorf_1 ADC_err_f_2 ADC_err_f_3 ADC_err_fd_1 ADC_err_fd_2 "
    "ADC_err_fd_3 ADC_RS_1 ADC_RS_2 ADC_RS_3 ADC_R_man_1 ADC_R_man_2 ADC_R_man_3 "
    "ADC_V_man_1 ADC_V_man_2 ADC_V_man_3 ADC_act_PWM_1 ADC_act_PWM_2 ADC_act_PWM_3 "
    "ODS_mode ODS_state_flag ODS_position_1 ODS_position_2 ODS_position_3 ODS_velocity_1 "
    "ODS_velocity_2 ODS_velocity_3 bootcount_OBC temp1 temp2 panel_temp_Xplus "
    "panel_temp_Xminus panel_temp_Yplus panel_temp_Yminus last_temp_a last_temp_b "
    "bootcount_COM EPS_vboost_PV1 EPS_vboost_PV2 EPS_vboost_PV3 EPS_V_bat EPS_curin_1 "
    "EPS_curin_2 EPS_curin_3 EPS_cursun EPS_cursys EPS_cur_OUT_6 EPS_cur_OUT_5 "
    "EPS_cur_OUT_4 EPS_cur_OUT_3 EPS_cur_OUT_2 EPS_cur_OUT_1 EPS_output EPS_counter_boot "
    "EPS_temp_TEMP4 EPS_temp_TEMP3 EPS_temp_TEMP2 EPS_temp_TEMP1 EPS_bootcause "
    "EPS_battmode EPS_pptmode bootcount_HUB reset gyrostatus burn_K1B1 burn_K1B0 "
    "sense_status burn_status Word0 Word1 remark"
).split()

ADCS_COLUMNS = (
    "Sys_ID RT_Packet_ID DATE user OBC mode attdet_flag sens_mag_1 sens_mag_2 sens_mag_3 "
    "sens_gyr_1 sens_gyr_2 sens_gyr_3 sens_sun_1 sens_sun_2 sens_sun_3 sens_sun_4 sens_sun_5 "
    "sens_sun_6 bdot_past_filt_1 bdot_past_filt_2 bdot_past_filt_3 sens_mag_filt_1 "
    "sens_mag_filt_2 sens_mag_filt_3 Gyro_Temp state_flag mode_count light_flag state_q_1 "
    "state_q_2 state_q_3 state_q_4 state_om_1 state_om_2 state_om_3 Err_1 Err_2 Err_3 "
    "Err_filt_1 Err_filt_2 Err_filt_3 Err_filt_der_1 Err_filt_der_2 Err_filt_der_3 RS_1 RS_2 "
    "RS_3 R_maneuver_1 R_maneuver_2 R_maneuver_3 V_maneuver_1 V_maneuver_2 V_maneuver_3 "
    "actuation_PWM_1 actuation_PWM_2 actuation_PWM_3"
).split()

EPS_COLUMNS = (
    "Sys_ID RT_Packet_ID DATE user OBC vboost_PV1 vboost_PV2 vboost_PV3 Battery_Volt "
    "In_Curr_1 In_Curr_2 In_Curr_3 Sun_Current System_Curr Out_Curr_6 Out_Curr_5 Out_Curr_4 "
    "Out_Curr_3 Out_Curr_2 Out_Curr_1 Output WDT_i2c_left WDT_gnd_left Cnt_wdt_i2c "
    "Cnt_wdt_gnd WDT_csp_left_1 Cnt_wdt_csp_1 Boot_Counter Temp_Batt_1 Temp_4 Temp_3 Temp_2 "
    "Temp_1 Boot_Cause Batt_Mode PPT_mode"
).split()

assert len(HIGHFREQ_COLUMNS) == 117 and len(ADCS_COLUMNS) == 57 and len(EPS_COLUMNS) == 36


# ---------------------------------------------------------------- number texts as MySQL prints


def float_text(value):
    """A FLOAT column: six significant digits, exponent form for tiny or huge values."""
    return "%.6g" % value


def double_text(value, decimals):
    """A DOUBLE column holding a value with a few decimals: the shortest text of it."""
    text = repr(round(value, decimals))
    text = text[:-2] if text.endswith(".0") else text
    return "0" if text == "-0" else text


def int_text(value):
    return str(int(value))


# ---------------------------------------------------------------- times of the passes


def pass_times(rng, rows, step_seconds):
    """Row times over the passes of DAYS, each pass a run of rows step_seconds apart."""
    passes = len(DAYS) * PASSES_PER_DAY
    per_pass = [rows // passes + (1 if i < rows % passes else 0) for i in range(passes)]
    times = []
    for day_index, day in enumerate(DAYS):
        day_start = datetime.strptime(day, "%Y-%m-%d")
        for p in range(PASSES_PER_DAY):
            # Passes come about every six hours, give or take an hour.
            start = day_start + timedelta(hours=1 + 6 * p + rng.random(), minutes=rng.random() * 50)
            moment = start
            for _ in range(per_pass[day_index * PASSES_PER_DAY + p]):
                times.append(moment)
                moment += timedelta(seconds=step_seconds + int(rng.random() * 3))
    return times


def quoted_date(moment):
    return "'" + moment.strftime("%Y-%m-%d %H:%M:%S") + "'"


# ---------------------------------------------------------------- value generators


class Attitude:
    """A slowly turning unit quaternion and rates, so that rows look like a real pass."""

    def __init__(self, rng):
        self.rng = rng
        self.angle = rng.random() * math.pi

    def step(self):
        self.angle += 0.01 + self.rng.random() * 0.02
        half = self.angle / 2
        axis = (0.48, -0.6, 0.64)
        q = [math.cos(half)] + [a * math.sin(half) for a in axis]
        return q

    def rate(self):
        return (self.rng.random() - 0.5) * 0.02


def gauss(rng, mean, spread):
    # A sum of uniforms: bell-shaped, and the same on every Python version.
    return mean + spread * (sum(rng.random() for _ in range(4)) - 2.0)


def sun_sensor(rng, lit):
    return float_text(rng.random() * 900 + 50) if lit else "0"


def often_null(rng, text, every=60):
    return "NULL" if rng.random() < 1.0 / every else text


def obc_number(rng):
    """The on-board computer of a frame: 1 or 2, now and then a spare unit 3 or 4."""
    roll = rng.random()
    if roll < 0.03:
        return "3"
    if roll < 0.05:
        return "4"
    return "1" if roll < 0.6 else "2"


def user_text(rng):
    return TEXT_WITH_MARKS if rng.random() < 0.03 else "'ops'"


def highfreq_row(rng, sys_id, moment, frame, attitude):
    lit = rng.random() < 0.7
    utc = int((moment - datetime(1970, 1, 1)).total_seconds())
    q = attitude.step()
    v = [int_text(sys_id), quoted_date(moment), "1", int_text(frame), "255", int_text(utc)]
    v += [int_text(utc - 1503800000), "1", int_text(rng.random() < 0.1), int_text(2 + rng.random() * 3)]
    v += ["1", int_text(4096 + int(rng.random() * 16)), int_text(rng.random() * 3)]
    v += [int_text(rng.random() * 4), int_text(rng.random() < 0.8)]
    v += [double_text(gauss(rng, 0, 30000), 2) for _ in range(3)]  # magnetometer, nT
    v += [double_text(attitude.rate(), 6) for _ in range(3)]  # gyro, rad/s
    v += [sun_sensor(rng, lit) for _ in range(6)]
    v += [float_text((rng.random() - 0.5) * 4e-6) for _ in range(3)]  # B-dot, exponents
    v += [double_text(gauss(rng, 0, 30000), 2) for _ in range(3)]
    v += [often_null(rng, double_text(gauss(rng, 21, 6), 2))]  # gyro temperature
    v += [int_text(rng.random() * 8), int_text(frame % 500), int_text(lit)]
    v += [double_text(x, 6) for x in q]
    v += [double_text(attitude.rate(), 6) for _ in range(3)]
    v += [float_text((rng.random() - 0.5) * 0.2) for _ in range(9)]  # attitude errors
    v += [double_text(gauss(rng, 0, 6000), 3) for _ in range(6)]  # positions, km
    v += [double_text(gauss(rng, 0, 6), 4) for _ in range(3)]  # velocities, km/s
    v += [int_text((rng.random() - 0.5) * 200) for _ in range(3)]  # PWM, -100..100
    v += [int_text(rng.random() * 3), int_text(rng.random() * 4)]
    v += [double_text(gauss(rng, 0, 6500), 3) for _ in range(3)]
    v += [double_text(gauss(rng, 0, 7.5), 5) for _ in range(3)]
    v += ["412"]  # OBC boot count
    v += [double_text(gauss(rng, 18, 15), 2) for _ in range(8)]  # board and panel temps, C
    v += ["97"]
    v += [int_text(rng.random() * 4800) if lit else "0" for _ in range(3)]  # boost, mV
    v += [int_text(7000 + rng.random() * 1400)]  # battery, mV
    v += [int_text(rng.random() * 600) for _ in range(5)]  # currents, mA
    v += [int_text(rng.random() * 250) for _ in range(6)]
    v += ["63", "211"]
    v += [int_text(gauss(rng, 12, 14)) for _ in range(4)]  # EPS temps, may be negative
    v += [int_text(rng.random() * 8), "1", "2", "58", "0", "1", "0", "0", "3", "0"]
    v += ["3735928559", int_text(rng.random() * 65536)]  # status words, beyond 32 bits
    v += [TEXT_WITH_MARKS if rng.random() < 0.03 else "NULL"]  # free-text remark
    return v


def adcs_row(rng, sys_id, packet, moment, attitude):
    lit = rng.random() < 0.7
    q = attitude.step()
    v = [int_text(sys_id), int_text(packet), quoted_date(moment), user_text(rng), obc_number(rng)]
    v += [int_text(rng.random() * 4), int_text(rng.random() < 0.8)]
    v += [double_text(gauss(rng, 0, 30000), 2) for _ in range(3)]
    v += [double_text(attitude.rate(), 6) for _ in range(3)]
    v += [sun_sensor(rng, lit) for _ in range(6)]
    v += [float_text((rng.random() - 0.5) * 4e-6) for _ in range(3)]
    v += [double_text(gauss(rng, 0, 30000), 2) for _ in range(3)]
    v += [often_null(rng, double_text(gauss(rng, 21, 6), 2))]
    v += [int_text(rng.random() * 8), int_text(packet % 500), int_text(lit)]
    v += [double_text(x, 6) for x in q]
    v += [double_text(attitude.rate(), 6) for _ in range(3)]
    v += [float_text((rng.random() - 0.5) * 0.2) for _ in range(9)]
    v += [double_text(gauss(rng, 0, 6000), 3) for _ in range(6)]
    v += [double_text(gauss(rng, 0, 6), 4) for _ in range(3)]
    v += [int_text((rng.random() - 0.5) * 200) for _ in range(3)]
    return v


def eps_row(rng, sys_id, packet, moment, boot_count):
    lit = rng.random() < 0.7
    battery = 7000 + rng.random() * 1400
    v = [int_text(sys_id), int_text(packet), quoted_date(moment), user_text(rng), obc_number(rng)]
    v += [double_text(rng.random() * 4800, 1) if lit else "0" for _ in range(3)]  # mV
    v += [double_text(battery, 1)]
    v += [double_text(rng.random() * 400, 2) if lit else "0" for _ in range(3)]  # mA
    v += [double_text(rng.random() * 1100, 2) if lit else "0", double_text(gauss(rng, 380, 60), 2)]
    v += [often_null(rng, double_text(rng.random() * 250, 2)) for _ in range(6)]
    v += [int_text(rng.random() * 64)]
    v += [int_text(rng.random() * 600) for _ in range(2)] + ["3", "1"]
    v += [int_text(rng.random() * 600), "0", int_text(boot_count)]
    v += [double_text(gauss(rng, 8, 14), 2) for _ in range(5)]  # C, below zero in eclipse
    v += [int_text(rng.random() * 8), int_text(1 + rng.random() * 3), "2"]
    return v


# ---------------------------------------------------------------- dump layout


def create_table(table, columns, rows):
    """The CREATE TABLE of the table, each column's type guessed from its values."""
    lines = [f"CREATE TABLE `{table}` ("]
    for index, name in enumerate(columns):
        values = [row[index] for row in rows if row[index] != "NULL"]
        if index == 0:
            kind = "int(11) NOT NULL AUTO_INCREMENT"
        elif name == "DATE":
            kind = "datetime DEFAULT NULL"
        elif not values or any(v.startswith("'") for v in values):
            kind = "varchar(64) DEFAULT NULL"
        elif any("." in v or "e" in v for v in values):
            kind = "double DEFAULT NULL"
        else:
            kind = "bigint(20) DEFAULT NULL"
        lines.append(f"  `{name}` {kind},")
    lines.append(f"  PRIMARY KEY (`{columns[0]}`),")
    lines.append("  KEY `idx_date` (`DATE`)")
    lines.append(") ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1;")
    return lines


MYSQL_HEADER = """-- MySQL dump 10.13  Distrib 5.7.19, for Linux (x86_64)
--
-- Host: localhost    Database: kelvra_ground
-- ------------------------------------------------------
-- Server version\t5.7.19-0ubuntu0.16.04.1

/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;
/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;
/*!40101 SET NAMES utf8 */;
/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;
/*!40103 SET TIME_ZONE='+00:00' */;
/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;
/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;
/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;
/*!40111 SET @OLD_SQL_NOTES=@@SQL_NOTES, SQL_NOTES=0 */;"""

MARIADB_HEADER = """/*M!999999\\- enable the sandbox mode */ 
-- MariaDB dump 10.19  Distrib 10.11.6-MariaDB, for debian-linux-gnu (x86_64)
--
-- Host: localhost    Database: kelvra_ground
-- ------------------------------------------------------
-- Server version\t10.11.6-MariaDB-0+deb12u1

/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;
/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;
/*!40101 SET NAMES utf8mb4 */;
/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;
/*!40103 SET TIME_ZONE='+00:00' */;
/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;
/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;
/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;
/*M!100616 SET @OLD_NOTE_VERBOSITY=@@NOTE_VERBOSITY, NOTE_VERBOSITY=0 */;"""

FOOTER = """/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;

/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;
/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;
/*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;
/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;
/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;
/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;
/*!40111 SET SQL_NOTES=@OLD_SQL_NOTES */;

-- Dump completed on 2017-08-30 23:58:11"""


def insert_one_line(table, rows):
    return [f"INSERT INTO `{table}` VALUES " + ",".join("(" + ",".join(r) + ")" for r in rows) + ";"]


def insert_row_per_line(table, rows):
    lines = [f"INSERT INTO `{table}` VALUES"]
    for i, row in enumerate(rows):
        lines.append("(" + ",".join(row) + (");" if i == len(rows) - 1 else "),"))
    return lines


def dump_lines(header, table, columns, statements):
    """The whole dump: header, table structure, data between LOCK and UNLOCK, footer."""
    all_rows = [row for _, rows in statements for row in rows]
    lines = header.split("\n") + ["", "--", f"-- Table structure for table `{table}`", "--", ""]
    lines += [f"DROP TABLE IF EXISTS `{table}`;"]
    lines += ["/*!40101 SET @saved_cs_client     = @@character_set_client */;"]
    lines += ["/*!40101 SET character_set_client = utf8 */;"]
    lines += create_table(table, columns, all_rows)
    lines += ["/*!40101 SET character_set_client = @saved_cs_client */;", ""]
    lines += ["--", f"-- Dumping data for table `{table}`", "--", ""]
    lines += [f"LOCK TABLES `{table}` WRITE;", f"/*!40000 ALTER TABLE `{table}` DISABLE KEYS */;"]
    for layout, rows in statements:
        lines += layout(table, rows)
    lines += [f"/*!40000 ALTER TABLE `{table}` ENABLE KEYS */;", "UNLOCK TABLES;"]
    lines += FOOTER.split("\n")
    return lines


def write_dump(path, lines, line_end):
    data = line_end.join(lines) + line_end
    path.write_bytes(data.encode("ascii"))
    print(f"{path}: {len(data)} bytes")


def make_highfreq(folder):
    rng = random.Random(20170830)
    attitude = Attitude(rng)
    times = pass_times(rng, 300, 20)
    rows = [highfreq_row(rng, 184203 + i, t, 52110 + i * 4, attitude) for i, t in enumerate(times)]
    statements = [(insert_one_line, rows[:160]), (insert_one_line, rows[160:])]
    lines = dump_lines(MYSQL_HEADER, "HighFreq", HIGHFREQ_COLUMNS, statements)
    write_dump(folder / "highfreq_2017-08-30.sql", lines, "\n")


def make_adcs(folder):
    rng = random.Random(8301)
    attitude = Attitude(rng)
    times = pass_times(rng, 400, 15)
    rows = [adcs_row(rng, 90411 + i, 2000 + i * 3, t, attitude) for i, t in enumerate(times)]
    statements = [(insert_row_per_line, rows[:230]), (insert_row_per_line, rows[230:])]
    lines = dump_lines(MARIADB_HEADER, "ADCS", ADCS_COLUMNS, statements)
    write_dump(folder / "adcs_2017-08-30.sql", lines, "\n")


def make_eps(folder):
    rng = random.Random(8302)
    times = pass_times(rng, 300, 20)
    rows = [eps_row(rng, 77120 + i, 3100 + i * 2, t, 211 + i // 100) for i, t in enumerate(times)]
    lines = dump_lines(MYSQL_HEADER, "EPS", EPS_COLUMNS, [(insert_one_line, rows)])
    write_dump(folder / "eps_2017-08-30.sql", lines, "\r\n")


def main():
    default = pathlib.Path(__file__).resolve().parent.parent / "samples"
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    folder.mkdir(parents=True, exist_ok=True)
    make_highfreq(folder)
    make_adcs(folder)
    make_eps(folder)


if __name__ == "__main__":
    main()
