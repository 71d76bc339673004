# Sourced by the bench drivers that build their own program (files_export.sh,
# script_view.sh): builds one benchmark target in a bench build folder, configured with
# the benchmarks on if it is not, as scripts/build.sh builds (one build at a time per
# folder, the shared compiler cache).
#
#   build_bench_target <checkout> <build folder> <target>
build_bench_target() {
  local root=$1 build=$2 target=$3
  [ -f "$root/scripts/ccache-env.sh" ] && source "$root/scripts/ccache-env.sh"
  (
    flock 9
    if [ ! -f "$build/CMakeCache.txt" ]; then
      cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOONFOLD_BUILD_BENCH=ON >/dev/null
    elif ! grep -q '^TOONFOLD_BUILD_BENCH:BOOL=ON' "$build/CMakeCache.txt"; then
      cmake -S "$root" -B "$build" -DTOONFOLD_BUILD_BENCH=ON >/dev/null
    fi
    cmake --build "$build" --parallel "${TF_BUILD_JOBS:-$(nproc)}" --target "$target" >/dev/null
  ) 9>"$build/.build-lock"
}
