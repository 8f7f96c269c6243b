# Sourced by tools/tsan.sh and tools/asan.sh: what their sanitizer stages
# share. FENROT_ROOT is set by the script that sources this.

# Configures a build folder of the stage's own with the given cmake options.
fenrot_sanitizer_configure() {
    local build_dir=$1
    shift
    if [ -f "$build_dir/CMakeCache.txt" ] &&
        ! grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$build_dir/CMakeCache.txt"; then
        rm -rf "$build_dir"
    fi
    cmake -S "$FENROT_ROOT" -B "$build_dir" -G "Unix Makefiles" "$@" >/dev/null
}

# fenrot_sanitizer_stage BUILD_DIR REPORTS NAME SUITE... -- VARIABLE=VALUE...
# Builds the suites and every helper program in the configured folder, runs
# the suites there with the variables set, and fails when any process left a
# report in BUILD_DIR/REPORTS, the folder the variables give the sanitizer
# for its log.
fenrot_sanitizer_stage() {
    local build_dir=$1 reports=$2 name=$3
    shift 3
    local suites=() targets=() helper target pattern status=0
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        suites+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    targets=("${suites[@]}")
    for helper in "$FENROT_ROOT"/tests/helpers/*.cpp; do
        targets+=("$(basename "$helper" .cpp)")
    done
    # One target at a time: make builds the targets of one command side by
    # side, each with its own copy of what they share, and two links of one
    # library meet.
    for target in "${targets[@]}"; do
        cmake --build "$build_dir" -j "$(nproc)" --target "$target"
    done
    rm -rf "${build_dir:?}/$reports"
    mkdir -p "$build_dir/$reports"
    pattern=$(IFS='|'; echo "${suites[*]}")
    (cd "$build_dir" && env "$@" ctest --output-on-failure -j "$(nproc)" -R "^($pattern)\$") ||
        status=$?
    if compgen -G "$build_dir/$reports/*" >/dev/null; then
        echo "$name reported:" >&2
        cat "$build_dir/$reports"/* >&2
        return 1
    fi
    [ "$status" -eq 0 ] || return "$status"
    echo "$name: no reports (${suites[*]})"
}
