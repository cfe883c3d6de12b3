# Sourced by the scripts that run or check what the README tells people.
# plimbo_readme_block HEADING: the first sh block of the README's section "## HEADING".
plimbo_readme_block() {
    awk -v heading="## $1" '$0 == heading { section = 1; next }
        /^## / { section = 0 }
        section && /^```sh/ { block = 1; next }
        block && /^```/ { exit }
        block' "$(dirname "${BASH_SOURCE[0]}")/../README.md"
}
