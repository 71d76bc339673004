# Sourced by the build scripts: the one compiler cache every build of the project on this
# machine shares (the plain, sanitizer and fuzz builds, in any clone). The settings that
# make entries independent of the clone's folder travel with each compile (CMake's
# launcher, cmake/ToonfoldBuildCost.cmake).
if [ -z "${CCACHE_DIR:-}" ]; then
  if [ -w /var/cache ] || [ -w /var/cache/toonfold-ccache ]; then
    export CCACHE_DIR=/var/cache/toonfold-ccache
  else
    export CCACHE_DIR=${XDG_CACHE_HOME:-$HOME/.cache}/toonfold-ccache
  fi
fi
mkdir -p "$CCACHE_DIR"
# Room for every kind of build at once (plain, sanitizers, fuzz: about 0.5 GB each).
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
