#!/usr/bin/env bash
# The group runner of ./dev.sh test with stub groups: a group whose test fails does not stop the
# groups after it (the web group still runs), the summary names the failed test and every
# group's result, and the run fails. The stub groups run ctest on a small CTestTestfile, so the
# failed test's name is read from ctest's own output.
# Usage: test_groups_test.sh REPO_DIR
set -euo pipefail
repo=$(realpath "${1:?usage: test_groups_test.sh REPO_DIR}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "test_groups_test: FAILED: $*" >&2
  [ -f "$work/out.txt" ] && cat "$work/out.txt" >&2
  exit 1
}

mkdir "$work/tests"
cat >"$work/tests/CTestTestfile.cmake" <<'CTEST'
add_test(planted.passes "true")
add_test(planted.fails "false")
CTEST

# shellcheck source=../../dev.sh
source "$repo/dev.sh"
group_unit() { ctest --test-dir "$work/tests"; }
group_e2e() { echo "e2e ran" >"$work/e2e-ran"; }
group_window() { return 3; }
group_web() { echo "web ran" >"$work/web-ran"; }

status=0
(run_groups unit e2e window web) >"$work/out.txt" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "run_groups succeeded although a test failed"
[ -f "$work/e2e-ran" ] && [ -f "$work/web-ran" ] || fail "a group after the failed one did not run"
summary=$(sed -n '/^Summary of the tests:/,$p' "$work/out.txt")
grep -qE '^  unit +FAILED: 50% tests passed, 1 tests failed out of 2$' <<<"$summary" ||
  fail "the summary does not count the unit group's tests"
grep -qE '^ +planted\.fails$' <<<"$summary" || fail "the summary does not name the failed test"
grep -q 'planted.passes' <<<"$summary" && fail "the summary names a test that passed"
grep -qE '^  e2e +passed$' <<<"$summary" || fail "the summary lacks the e2e group"
grep -qE '^  window +FAILED \(status 3\)' <<<"$summary" || fail "the summary lacks the window group"
grep -qE '^  web +passed$' <<<"$summary" || fail "the summary lacks the web group"
# The groups' own output is shown as they run, before the summary.
grep -q '^=== web tests$' "$work/out.txt" || fail "the web group's heading is missing"

# Every group passing: the run succeeds.
group_unit() { ctest --test-dir "$work/tests" -R passes; }
group_window() { :; }
(run_groups unit e2e window web) >"$work/out.txt" 2>&1 || fail "run_groups failed with every group passing"
grep -qE '^  unit +passed: 100% tests passed, 0 tests failed out of 1$' "$work/out.txt" ||
  fail "the summary does not count the passed tests"
echo "test_groups_test: passed"
