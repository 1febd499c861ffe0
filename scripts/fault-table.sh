#!/bin/bash
# The fault table: each way a press, a request or a start can go wrong, and the tests that
# run it against the real program or the real source (fakes for the desktop's side). Every
# row checks the words the user gets, that nothing is left open or running, and that the next
# press works. The rows are ordinary tests of the README's test command, so CI runs them
# there; this script runs just them and prints the table:
#   scripts/fault-table.sh [BUILD_DIR]      (default build/, made by scripts/test.sh)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

# row | tests (a ctest regular expression)
rows=(
  "portal ends right after its reply (20 rounds), before it, while asking; answers twice|PortalEndTest"
  "capture off during a held request: Request.Close, one request after off/on/Print|SwitchingOffClosesTheDesktopsRequest|SwitchingOffDropsTheOpenRead"
  "a press during a held request: one notice per request, not queued|APressWhileTheDesktopHoldsTheReadIsToldOncePerRead"
  "a late refusal: the next press asks again|ALateFailureLeavesTheNextPressWorking"
  "Print held and repeated by the desktop: no file after release|AKeyRepeatedAndReleasedDuringThePauseGivesNoMoreFiles|RepeatBeforeTheReleaseIsNoNewPress"
  "a press under the error dialog: no capture, no exit, the dialog raised|APressWhileTheErrorIsShown|e2e[.]press_under_dialog"
  "an output unplugged during a copy (wlr and ext, each moment)|UnpluggedOutputTest"
  "--capture: bus stopped (SIGSTOP), dead unix path, nobody on tcp, autolaunch:, unixexec:|CaptureFailureTest|UserBusTest|e2e[.]bus_address_starts_nothing"
  "Qt's options: -session ID, -display :N, -platform xcb; --bogus exits 2|CommandLineTest[.]Decides/(Bogus|Session|Display|Platform|QtOption)|e2e[.]qt_options"
  "the X server ends mid-run: one line, no signal|e2e[.]x_server_killed"
)

failed=0
printf '%-8s %s\n' result row
for row in "${rows[@]}"; do
  what=${row%%|*}
  tests=${row#*|}
  log=$(ctest --test-dir "$build" -R "$tests" -j1 --output-on-failure 2>&1)
  count=$(sed -n 's/.*tests passed, [0-9]* tests failed out of \([0-9]*\)/\1/p' <<<"$log")
  if grep -q '100% tests passed' <<<"$log"; then
    printf '%-8s %s (%s tests)\n' passed "$what" "$count"
  else
    printf '%-8s %s\n' FAILED "$what"
    grep -E 'Failed|\*\*\*|No tests were found' <<<"$log" | sed 's/^/         /'
    failed=1
  fi
done
exit $failed
