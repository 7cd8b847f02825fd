#!/usr/bin/env bash
# scripts/setup on made-up machines: apt-get, dpkg-query and npm are stand-ins that log
# what they are asked and play the machine's part (a fresh one, one with a node of its
# own, one with everything, one whose package sources fail). Nothing is installed.
#   usage: setup_test.sh SETUP_SCRIPT
source "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"
sandbox
setup="$1"
real_node="$(command -v node)" || { echo "FAIL node is needed to run setup"; exit 1; }
logged() { grep -q -e "$1" "$machine/log"; }
not_logged() { ! logged "$1"; }
installs() {  # installs PACKAGE...: apt-get was asked to install each of them
    local p
    for p in "$@"; do
        grep '^apt-get install ' "$machine/log" | tr ' ' '\n' | grep -qx -- "$p" || return 1
    done
}
installs_none_of() {
    local p
    for p in "$@"; do installs "$p" && return 1; done
    return 0
}

# machine NAME: a copy of the script in a repository of its own, a bin folder that is
# the script's whole PATH, and stand-ins for the package tools. The stand-ins keep the
# installed Debian packages in `installed`, one a line.
machine() {
    machine="$work/$1"
    mkdir -p "$machine/repo/scripts" "$machine/repo/tests/behaviour/browser" "$machine/bin"
    cp "$setup" "$machine/repo/scripts/setup"
    printf '{"packages":{"":{},"node_modules/playwright-core":{"version":"9.9.9"}}}\n' \
        >"$machine/repo/tests/behaviour/browser/package-lock.json"
    : >"$machine/installed"
    : >"$machine/log"
    for tool in dirname id grep; do ln -s "$(command -v $tool)" "$machine/bin/$tool"; done

    cat >"$machine/bin/dpkg-query" <<EOF
#!/bin/bash
for a in "\$@"; do
    [[ "\$a" == -* ]] && continue
    /bin/grep -qx -- "\$a" "$machine/installed" && echo "\$a install ok installed"
done
exit 0
EOF
    cat >"$machine/bin/apt-get" <<EOF
#!/bin/bash
echo "apt-get \$*" >>"$machine/log"
if [[ " \$* " == *" update "* ]]; then
    # As apt does: a source that can't be fetched is only a warning, and exit 0,
    # unless any error is asked to count.
    [[ -e "$machine/update-fails" ]] || exit 0
    level=W status=0
    [[ " \$* " == *" --error-on=any "* ]] && level=E status=100
    echo "\$level: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease  Could not resolve 'deb.debian.org'" >&2
    exit \$status
fi
for a in "\$@"; do
    [[ "\$a" == -* || "\$a" == install ]] && continue
    echo "\$a" >>"$machine/installed"
    [[ "\$a" == nodejs ]] && /bin/ln -sf "$real_node" "$machine/bin/node"
    [[ "\$a" == npm ]] && /bin/ln -sf "$machine/npm" "$machine/bin/npm"
done
exit 0
EOF
    # npm ci installs the version its lock file names.
    cat >"$machine/npm" <<EOF
#!/bin/bash
echo "npm \$* in \$(/bin/pwd)" >>"$machine/log"
/bin/mkdir -p node_modules/playwright-core
echo '{"version":"9.9.9"}' >node_modules/playwright-core/package.json
EOF
    cat >"$machine/bin/sudo" <<EOF
#!/bin/bash
exec "\$@"
EOF
    chmod +x "$machine/bin/"* "$machine/npm"
}
with_node() { ln -s "$real_node" "$machine/bin/node"; ln -s "$machine/npm" "$machine/bin/npm"; }
all_packages() {  # every package the script asks for, as installed
    PATH="$machine/bin" "$BASH" "$machine/repo/scripts/setup" >/dev/null 2>&1
    grep -o 'apt-get install .*' "$machine/log" | tr ' ' '\n' | grep -v -e '^-' -e '^apt-get$' -e '^install$' >"$machine/installed"
    : >"$machine/log"
}
run_setup() {
    PATH="$machine/bin" "$BASH" "$machine/repo/scripts/setup" >"$machine/out" 2>"$machine/err"
    echo $?
}

machine fresh
check "a fresh machine: setup succeeds" test "$(run_setup)" = 0
check "... installs Debian's nodejs and npm with the rest" installs nodejs npm g++ chromium
check "... and what the window tests run under" installs xvfb xauth openbox qt6-translations-l10n
check "... and the Wayland compositor and Qt's platform for it" installs weston qt6-wayland
check "... and what draws the icon and checks and builds the package" \
    installs librsvg2-bin desktop-file-utils dpkg-dev
check "... and what makes the English catalogue" installs qt6-tools-dev qt6-l10n-tools
check "... and the fonts the windows are drawn with" installs fonts-dejavu-core fonts-dejavu-extra
check "... and what checks the manual page, the completion, the AppStream file and the package" \
    installs man-db groff-base bash-completion appstream lintian
check "... then playwright-core from the lock file, in the browser test folder" \
    logged "^npm ci .* in $machine/repo/tests/behaviour/browser\$"
: >"$machine/log"
check "... and a second run does nothing" test "$(run_setup)" = 0
check "... (no apt-get, no npm)" test ! -s "$machine/log"

machine own-node
with_node
check "a node of its own: setup succeeds" test "$(run_setup)" = 0
check "... installs the rest" installs g++ chromium
check "... but leaves Debian's nodejs and npm out" installs_none_of nodejs npm

machine stale-playwright
with_node
all_packages
mkdir -p "$machine/repo/tests/behaviour/browser/node_modules/playwright-core"
echo '{"version":"1.0.0"}' >"$machine/repo/tests/behaviour/browser/node_modules/playwright-core/package.json"
check "playwright-core at another version than the lock's: setup succeeds" test "$(run_setup)" = 0
check "... installs the lock's version" logged "^npm ci "
check "... without touching Debian's packages" not_logged "^apt-get"

machine failing-sources
with_node
all_packages
: >"$machine/installed"  # everything missing again
touch "$machine/update-fails"
check "a failed apt-get update stops setup" test "$(run_setup)" = 1
check "... with apt's message" grep -q "Could not resolve 'deb.debian.org'" "$machine/err"
check "... and its own" grep -q "setup: apt-get update failed" "$machine/err"
check "... before installing anything" not_logged "^apt-get install"

machine old-node
with_node
all_packages
rm "$machine/bin/node"
printf '#!/bin/bash\necho v12.22.12\n' >"$machine/bin/node"
chmod +x "$machine/bin/node"
check "a node older than 18 stops setup" test "$(run_setup)" = 1
check "... naming the version it found" grep -q "v12.22.12" "$machine/err"

checks_done
