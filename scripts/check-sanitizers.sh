#!/usr/bin/env bash
# Builds everything with sanitizers and runs the whole test suite under each:
# build-asan/ (address and undefined behaviour, leaks included) and
# build-tsan/ (data races, lock order). Reports that come from Qt's, OpenCV's
# or the system libraries' own code are suppressed by the files in
# scripts/sanitizers/, each entry with its reason; anything else fails.
# Takes a while (two instrumented builds), so CI leaves it out.
#
#   bash scripts/check-sanitizers.sh            # both
#   bash scripts/check-sanitizers.sh asan       # or tsan: one of them
#   bash scripts/check-sanitizers.sh tsan -R Dispatch   # further ctest arguments
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
root=$PWD
supp=$root/scripts/sanitizers

which=${1:-both}
[ $# -gt 0 ] && shift
case $which in both | asan | tsan) ;; *) echo "usage: $0 [asan|tsan|both] [ctest arguments]" >&2; exit 2 ;; esac

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:suppressions=$supp/asan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
# Qt, OpenCV's thread pool, GDAL and glib are not instrumented: their own
# locks are invisible, so their memory traffic is left out and only accesses
# made by our code are checked.
# Ghostscript is started with posix_spawn, which the sanitizer lets pass
# untouched. Qt's own process starts (a detached mail program, the desktop's
# file opener) use clone(CLONE_VM | CLONE_VFORK): the child shares our memory
# until it execs, so the sanitizer's "forked a threaded program" state lands
# in this process and the next thread it starts would kill it. Such a child
# runs nothing but exec, so that state is ignored.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:die_after_fork=0:suppressions=$supp/tsan.supp:print_suppressions=0"
# Mesa's and Qt's threads under the sanitizers are slower to start; the
# software renderer keeps the GUI tests off any GPU driver.
export LIBGL_ALWAYS_SOFTWARE=1

summary=()
check() {
    local name=$1 flags=$2
    shift 2
    local dir=build-$name
    local generator=()
    if command -v ninja >/dev/null 2>&1 && [ ! -f $dir/CMakeCache.txt ]; then generator=(-G Ninja); fi
    cmake -S . -B $dir "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTRANE_SANITIZE=$flags \
        -DVISTRANE_BUILD_BENCH=OFF >/dev/null
    cmake --build $dir --parallel "$(nproc)"
    # The thread sanitizer needs the fixed memory layout that address-space
    # randomisation breaks on recent kernels; setarch -R turns it off for
    # this run only.
    local prefix=()
    if [ "$name" = tsan ]; then prefix=(setarch "$(uname -m)" -R); fi
    local log=$dir/sanitizer-tests.log
    local rc=0
    (cd $dir && "${prefix[@]}" ctest --output-on-failure --parallel "$(nproc)" --timeout 1500 "$@") 2>&1 | tee "$log" || rc=$?
    summary+=("$name ($flags): $(grep -E 'tests passed|tests failed' "$log" | tail -n 1)")
    return $rc
}

status=0
if [ "$which" != tsan ]; then check asan address,undefined "$@" || status=1; fi
if [ "$which" != asan ]; then check tsan thread "$@" || status=1; fi
printf '%s\n' "${summary[@]}"
exit $status
