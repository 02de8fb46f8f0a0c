# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages named in "$@" that are missing, with sudo
# when not root. Sourced by the play and test scripts.
install_missing_packages() {
    # Elsewhere than on Debian what the build needs is the user's to install.
    command -v dpkg-query >/dev/null && command -v apt-get >/dev/null || return 0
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
                libgl-dev libxcb1-dev)

# What building the Debian package needs besides.
PACKAGE_PACKAGES=(debhelper)

# Configures and builds the game out of tree in $1, with the flags
# debian/rules builds the package with, so that the tests try what ships
# (with CMake's own where there is no dpkg-buildflags or no debian/); only
# the target $BUILD_TARGET when that is set. Arguments after $1 go to cmake
# last, so that they win.
build_game() {
    local build_dir=$1
    shift
    local generator=(-G Ninja) flags=()
    # An existing build keeps the generator it was made with.
    [ -f "$build_dir/CMakeCache.txt" ] && generator=()
    if command -v dpkg-buildflags >/dev/null && [ -f "$ROOT/debian/rules" ]; then
        # dpkg-buildflags under what debian/rules exports, asked from the
        # root, whose path it maps to "." in what is built.
        flag() {
            printf 'buildflags-%%:\n\t@dpkg-buildflags --get $*\n' \
                | make -s -C "$ROOT" -f debian/rules -f - "buildflags-$1"
        }
        local ldflags
        ldflags=$(flag LDFLAGS)
        flags=(-DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="$(flag CPPFLAGS) $(flag CXXFLAGS)"
               -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags")
    fi
    cmake -S "$ROOT" -B "$build_dir" "${generator[@]}" "${flags[@]}" "$@" >/dev/null
    cmake --build "$build_dir" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
}

# lintian over the packages of the .changes $1, failing on any tag at all,
# but these, each suppressed only where this lintian knows it:
# - initial-upload-closes-no-bugs: no bug "ITP: tarmelon" is filed yet; the
#   upload that has one closes it in debian/changelog.
# - debian-watch-does-not-check-openpgp-signature: upstream signs no release.
# - Where lintian asks what an older release forbids, one debian/ serving
#   Debian 12, 13 and testing:
#   - newer-standards-version, where lintian does not know the Policy
#     debian/control names, Debian 13's 4.7.2: Debian 12's knows 4.6.2;
#     out-of-date-standards-version, where it knows newer: testing's.
#   - package-uses-old-debhelper-compat-version, where lintian recommends a
#     compat level above debian/control's 13: Debian 12's debhelper has no 14.
#   - older-debian-watch-file-standard: Debian 12's uscan reads format 4.
#   - redundant-priority-optional-field, redundant-rules-requires-root-no-field:
#     Debian 12's and 13's lintian ask for both fields (recommended-field,
#     silent-on-rules-requiring-root).
lintian_packages() {
    local data=/usr/share/lintian/data known standards compat suppressed=() tag
    known=$(lintian-explain-tags --list-tags)
    standards=$(sed -n 's/^Standards-Version: *//p' "$ROOT/debian/control")
    grep -qsE "\"version\" *: *\"$standards(\.0)?\"" $data/debian-policy/releases.json \
        || suppressed+=(newer-standards-version)
    compat=$(sed -n 's/.*debhelper-compat (= \([0-9]*\)).*/\1/p' "$ROOT/debian/control")
    [ "$(sed -n 's/^recommended=//p' $data/debhelper/compat-level)" -le "$compat" ] \
        || suppressed+=(package-uses-old-debhelper-compat-version)
    for tag in initial-upload-closes-no-bugs debian-watch-does-not-check-openpgp-signature \
        out-of-date-standards-version older-debian-watch-file-standard \
        redundant-priority-optional-field redundant-rules-requires-root-no-field; do
        grep -qx "$tag" <<<"$known" && suppressed+=("$tag")
    done
    echo "lintian $(lintian --print-version), not shown: ${suppressed[*]}"
    lintian --pedantic -I -E --display-experimental --fail-on error,warning,info,pedantic,experimental \
        --suppress-tags "$(IFS=, && echo "${suppressed[*]}")" "$1"
}

# Prints the apt source lines ("deb URI SUITE COMPONENTS", one a line) for
# Debian release $1, made from this machine's own Debian archives: every
# archive apt here reads Packages from, its suites with this machine's
# codename replaced by $1 (bookworm-security -> $1-security). A suite the
# archive does not have for $1 (the updates of testing) is left out.
debian_sources() {
    local here uri suite components probe
    here=$(. /etc/os-release && echo "$VERSION_CODENAME")
    apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' \
        | awk -v here="$here" -v to="$1" '
            $2 == here || index($2, here "-") == 1 {
                key = $1 " " to substr($2, length(here) + 1)
                if (!(key in seen)) order[n++] = key
                if (index(" " seen[key] " ", " " $3 " ") == 0) seen[key] = seen[key] " " $3
            }
            END { for (i = 0; i < n; i++) print order[i] seen[order[i]] }' \
        | while read -r uri suite components; do
            probe=$(mktemp -d)
            [ "$suite" = "$1" ] || /usr/lib/apt/apt-helper download-file "${uri%/}/dists/$suite/InRelease" \
                "$probe/InRelease" >/dev/null 2>&1 || suite=
            rm -rf "$probe"
            [ -z "$suite" ] || echo "deb $uri $suite $components"
        done
}

# Exports http_proxy and https_proxy from apt's own proxy setting, when it
# has one, for mmdebstrap, piuparts and autopkgtest.
apt_proxy_env() {
    local http= https=
    eval "$(apt-config shell http Acquire::http::Proxy https Acquire::https::Proxy)"
    [ -n "$http" ] && [ "$http" != DIRECT ] || return 0
    [ -n "$https" ] && [ "$https" != DIRECT ] || https=$http
    export http_proxy=$http https_proxy=$https
}
