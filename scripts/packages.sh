# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages named in "$@" that are missing, with sudo
# when not root. Sourced by the play and test scripts.
install_missing_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    apt_get install "${missing[@]}"
}

# apt-get, after an update, with sudo when not root; "$@" after
# "install -y --no-install-recommends" or "build-dep -y ...".
apt_get() {
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    # Waiting, not failing, while another apt (an automatic upgrade) runs.
    local wait=(-o DPkg::Lock::Timeout=600)
    "${sudo[@]}" apt-get "${wait[@]}" update -qq
    # Through env, as sudo drops the caller's environment.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait[@]}" "$1" -y -qq --no-install-recommends "${@:2}"
}

# What building the game needs; dpkg-dev and make give its flags.
# debian/control names the same as Build-Depends.
BUILD_PACKAGES=(cmake ninja-build g++ make dpkg-dev qt6-base-dev qt6-translations-l10n fonts-dejavu-core
                libgl-dev)

# What building the Debian package needs besides.
PACKAGE_PACKAGES=(debhelper)

# Configures and builds the game out of tree in $1, with the flags
# debian/rules builds the package with, so that the tests try what ships;
# only the target $BUILD_TARGET when that is set. Arguments after $1 go to
# cmake last, so that they win.
build_game() {
    local build_dir=$1
    shift
    local generator=(-G Ninja)
    # An existing build keeps the generator it was made with.
    [ -f "$build_dir/CMakeCache.txt" ] && generator=()
    # From the root, whose path dpkg-buildflags maps to "." in what is built.
    flags() { make -s -C "$ROOT" -f debian/rules "buildflags-$1"; }
    local ldflags
    ldflags=$(flags LDFLAGS)
    cmake -S "$ROOT" -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=None \
        -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" "$@" >/dev/null
    cmake --build "$build_dir" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
}

# Prints the apt source lines ("deb URI SUITE COMPONENTS", one per line) for
# Debian release $1, made from this machine's own Debian archives: every
# archive apt here reads Packages from, its suite names with this machine's
# codename replaced by $1 (bookworm-security -> $1-security).
debian_sources() {
    local codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
        awk -v from="$codename" -v to="$1" '
            $2 == from || index($2, from "-") == 1 {
                key = $1 " " to substr($2, length(from) + 1)
                if (!(key in parts)) { order[++n] = key; parts[key] = $3 }
                else if (index(" " parts[key] " ", " " $3 " ") == 0) parts[key] = parts[key] " " $3
            }
            END { for (i = 1; i <= n; i++) print "deb " order[i] " " parts[order[i]] }'
}

# Exports http_proxy/https_proxy from apt's own proxy setting, when it has
# one, for the tools that fetch packages outside apt.
apt_proxy_env() {
    local P=
    eval "$(apt-config shell P Acquire::http::Proxy)"
    [ -n "$P" ] || return 0
    export http_proxy=$P https_proxy=$P
}
