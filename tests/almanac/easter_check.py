#!/usr/bin/env python3
"""Holds Almiko's Easter Sunday of every year 1583-2999 against python3-dateutil's Gregorian
Easter: easter_check.py EASTER_DATES_PROGRAM"""
import subprocess
import sys

from dateutil.easter import EASTER_WESTERN, easter

ours = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout.split()
expected = [easter(year, EASTER_WESTERN).isoformat() for year in range(1583, 3000)]
if len(ours) != len(expected):
    sys.exit(f"{len(ours)} years printed, {len(expected)} expected")
wrong = [(e, o) for e, o in zip(expected, ours) if e != o]
for e, o in wrong[:10]:
    print(f"expected {e}, computed {o}")
sys.exit(1 if wrong else 0)
