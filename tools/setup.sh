# Sourced by the run scripts: installs, with apt-get, the Debian packages the
# build and its tests need when any of them is missing (tshark decodes both
# protocols' packets in their interoperation tests; openbox is the window
# manager the program is tried under).
PONTAL_PACKAGES="cmake ninja-build ccache g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev \
libbenchmark-dev libtirpc-dev libc-bin libc-dev-bin libx11-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra fonts-ipafont-gothic xvfb libxtst-dev imagemagick tshark openbox"

# The full benchmark run also compares with GTK 3 (only the generation
# benchmark links it); CI's brief benchmark run does without.
PONTAL_BENCH_PACKAGES="pkg-config libgtk-3-dev"

pontal_install_bench_packages() {
  PONTAL_PACKAGES="$PONTAL_BENCH_PACKAGES" pontal_install_packages
}

pontal_install_packages() {
  local missing=()
  local pkg
  for pkg in $PONTAL_PACKAGES; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
  fi
}

# Cached objects are keyed by paths relative to the checkout, so every clone
# and work tree of the project shares them.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
# Depend mode: on a miss the compiler's own dependency list (ninja asks for
# one) stands in for a separate preprocessor run, which with an empty cache
# (a fresh CI machine) added up to a sixth to each compile.
export CCACHE_DEPEND="${CCACHE_DEPEND:-1}"

# The sanitizer runs' options: leaks fail a run (but those of the font
# libraries listed with their reasons in tools/lsan.supp), and so does the
# first report of either sanitizer.
pontal_sanitizer_env() {
  local root
  root=$(pwd)
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}
