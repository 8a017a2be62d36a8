# Shared by check_deb.sh and check_zip.sh (sourced): the failure exit, and the package made by
# CPack in a build folder.

fail() {
    echo "FAIL: $*"
    exit 1
}

# make_package BUILD_DIR GENERATOR GLOB: runs `cpack -G GENERATOR` in BUILD_DIR and sets
# `package` to the one file GLOB names there. Sets `work` to a new folder for the caller's files.
make_package() {
    work=$(mktemp -d /tmp/ostrel-package.XXXXXX)
    (cd "$1" && cpack -G "$2" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
    local found=("$1"/$3)
    [ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] || fail "expected one $3, found: ${found[*]}"
    package=${found[0]}
    echo "package: $(basename "$package")"
}
