#!/usr/bin/env bash
# End-to-end runs of the world clock: almiko-cli clock against what `TZ=zone date` says for every
# city and for Finland, at instants on both sides of the clock changes, with the machine's zone
# in UTC, New York, Helsinki and Sydney; with the time-zone database hidden (a private mount),
# the fixed offsets from the machine's time; the desktop program's dialog at one instant shows
# the same picture whatever the machine's zone. Screenshots in tests/e2e/shots/worldclock/.
#   tests/e2e/worldclock.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_script worldclock "$@"

cities=(Honolulu "Los Angeles" Washington "Rio de Janeiro" Lontoo Moskova Jakarta Tokio Canberra Wellington)
zones=(Pacific/Honolulu America/Los_Angeles America/New_York America/Sao_Paulo Europe/London
    Europe/Moscow Asia/Jakarta Asia/Tokyo Australia/Sydney Pacific/Auckland)
weekdays=(su ma ti ke to pe la)

# "HH:MM wd" in a zone at an instant (seconds since the epoch), as date says it.
date_says() {
    local zone=$1 instant=$2 hm wd
    read -r hm wd < <(TZ=$zone date -d "@$instant" '+%H:%M %w')
    echo "$hm ${weekdays[$wd]}"
}
# The world clock's text for an instant, as date says it.
expected_clock() {
    local instant=$1 i
    echo
    for i in "${!cities[@]}"; do
        printf '%-16s\t: %s\n' "${cities[$i]}" "$(date_says "${zones[$i]}" "$instant")"
    done
    echo "Suomessa hetki sitten: $(date_says Europe/Helsinki "$instant")"
}
# almiko-cli clock on a machine in a zone, its clock stopped at a local time there.
cli_clock() {
    local machine=$1 local_time=$2
    TZ=$machine LD_PRELOAD=$libfaketime FAKETIME=$local_time NO_FAKE_STAT=1 "$cli" clock
}
# The instant the machine's stopped clock stands at, as the program reads it.
faked_instant() {
    TZ=$1 LD_PRELOAD=$libfaketime FAKETIME=$2 NO_FAKE_STAT=1 date +%s
}
check_clock() {
    local what=$1 expected=$2 shown=$3
    if ! cmp -s "$expected" "$shown"; then
        diff "$expected" "$shown" >&2 || true
        fail "the world clock is not what date says ($what)"
    fi
}

# =====================================================================================
step "almiko-cli clock: every city as date tells it, in four machine zones"
# Instants in UTC: winter and summer, and a minute either side of the changes in Europe, the USA
# (New York, Los Angeles), Australia and New Zealand.
instants_utc=(
    '2027-01-02 13:12' '2026-07-15 09:30'
    '2026-03-29 00:59' '2026-03-29 01:01' '2026-10-25 00:59' '2026-10-25 01:01'
    '2026-03-08 06:59' '2026-03-08 07:01' '2026-03-08 09:59' '2026-03-08 10:01'
    '2026-11-01 05:59' '2026-11-01 06:01' '2026-11-01 08:59' '2026-11-01 09:01'
    '2026-04-04 15:59' '2026-04-04 16:01' '2026-10-03 15:59' '2026-10-03 16:01'
    '2026-04-04 13:59' '2026-04-04 14:01' '2026-09-26 13:59' '2026-09-26 14:01'
)
checked=0
for machine in UTC America/New_York Europe/Helsinki Australia/Sydney; do
    for utc in "${instants_utc[@]}"; do
        instant=$(date -ud "$utc" +%s)
        local_time=$(TZ=$machine date -d "@$instant" '+%F %T')
        # A local time that the machine's zone passes twice stands for the one libfaketime
        # takes; what date says is read for that instant.
        instant=$(faked_instant "$machine" "$local_time")
        expected_clock "$instant" >"$work/expected"
        cli_clock "$machine" "$local_time" >"$work/shown"
        check_clock "$utc UTC, machine zone $machine" "$work/expected" "$work/shown"
        checked=$((checked + 1))
    done
done
echo "e2e: $checked clocks matched date"

# =====================================================================================
step "almiko-cli clock without the time-zone database: fixed offsets from the machine's time"
hidden() {
    unshare -rm sh -c 'mount -t tmpfs tmpfs /usr/share/zoneinfo && exec "$@"' sh "$@"
}
if hidden true 2>/dev/null; then
    # The machine's time is taken as Finnish: 12:30 on a Wednesday.
    offsets=(-12 -10 -7 -5 -2 1 5 7 8 10)
    {
        echo
        for i in "${!cities[@]}"; do
            printf '%-16s\t: %02d:30 ke\n' "${cities[$i]}" $((12 + ${offsets[$i]}))
        done
        echo "Suomessa hetki sitten: 12:30 ke"
    } >"$work/expected"
    hidden env TZ=EET-2 LD_PRELOAD="$libfaketime" FAKETIME='2026-07-15 12:30:00' NO_FAKE_STAT=1 \
        "$cli" clock >"$work/shown"
    check_clock "no database" "$work/expected" "$work/shown"
else
    echo "e2e: SKIPPED: this machine gives no private mount (unshare -rm), so the database stays"
fi

# =====================================================================================
step "the world-clock dialog: one instant, the same picture in every machine zone"
days=$work/days
write_fixture_days "$days"
instant=$(date -ud '2026-03-29 01:01' +%s)
for machine in UTC America/New_York; do
    # The clock runs a hundred times slow, so that the minute cannot turn while the dialog opens.
    local_time=$(TZ=$machine date -d "@$instant" '+%F %T')
    almiko_env=(TZ="$machine")
    start_almiko "$days" "@$local_time x0.01"
    menu e k
    clock=$(wait_focus "Kellomme maailmalla")
    shot "$clock" "$shots/world-clock-${machine//\//-}.png"
    click_dialog "$clock" 142 147 70 133 # OK
    wait_focus Almiko >/dev/null
    stop_almiko
done
difference=$(compare -metric AE "$shots/world-clock-UTC.png" "$shots/world-clock-America-New_York.png" \
    null: 2>&1) || true
[ "$difference" = 0 ] ||
    fail "the dialog differs between machine zones UTC and New York ($difference pixels)"
almiko_env=()

echo "e2e: all steps passed in $((SECONDS - started)) s; screenshots in tests/e2e/shots/worldclock/"
