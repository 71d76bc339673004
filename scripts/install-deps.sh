#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Toonfold needs.
# Idempotent: when everything is present it only checks and returns.
# With --check it installs nothing and only answers whether everything is present.
set -euo pipefail
check_only=0
[ "${1:-}" = "--check" ] && check_only=1

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git python3
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-image-formats-plugins libxcb1-dev
  libqt6opengl6-dev qt6-multimedia-dev
  # drawing, pictures, colour, fonts
  libcairo2-dev libpoppler-glib-dev liblcms2-dev libfontconfig-dev libfreetype-dev libicu-dev
  libgif-dev libopenjp2-7-dev
  # the font groups the application offers (Resources/BundledFonts.plist)
  fonts-dejavu-extra fonts-comic-neue fonts-humor-sans fonts-lobstertwo fonts-leckerli-one
  # the stand-in of the sound-effect lettering family (Resources/Fonts/StandIns.conf)
  fonts-league-spartan
  # the script font
  fonts-courier-prime
  # GL
  libegl-dev libepoxy-dev libegl-mesa0 libgl1-mesa-dri libgles-dev
  # the crash handler's backtraces
  libunwind-dev
  # formats and archives
  libplist-dev libtinyxml2-dev libarchive-dev zlib1g-dev libdeflate-dev libminizip-dev libssl-dev libgs-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzz targets and the second compiler: clang with libFuzzer and the sanitizer runtimes
  clang-14 libclang-rt-14-dev
  # the linker of every build (cmake/ToonfoldBuildCost.cmake): links several times faster
  lld
  # lib2geom: oracle for the cubic intersection tests and benchmark (its CMake package
  # names Boost, gsl and double-conversion without depending on their -dev packages)
  lib2geom-dev libboost-dev libgsl-dev libdouble-conversion-dev
  # peer tools used by tests
  libarchive-tools tar libxml2-utils qpdf poppler-utils libplist-utils imagemagick
  libtiff-tools pngcheck libopenjp2-tools libimage-exiftool-perl ghostscript librsvg2-bin fonts-dejavu-core xvfb xauth locales openssl
  unrtf
  # peer tools of the book and comic-archive exports (epubcheck brings a Java runtime; tests run
  # it as java -jar /usr/share/java/epubcheck.jar, since its wrapper needs binfmt_misc)
  epubcheck zip unzip
  # benchmarks: peer tools (vips beside the GPU blur), peak memory of a process (/usr/bin/time -v)
  libvips-tools time
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

locale_missing=0
locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || locale_missing=1

if [ "$check_only" -eq 1 ]; then
  [ ${#missing[@]} -eq 0 ] && [ "$locale_missing" -eq 0 ]
  exit
fi

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages (${missing[*]}); run this script as root" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Tests compare number text under a comma-decimal locale.
if [ "$locale_missing" -eq 1 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  fi
fi
