#!/usr/bin/env bash
# manpage_environment_test.sh SOURCE: every environment variable that the
# program reads is described in the ENVIRONMENT section of its man page.
# The variables are the names in getenv("...") calls under src/, the
# "HDRSIFT_..." names the code builds or reports (a name that ends in "_",
# such as HDRSIFT_DRIVE_, is a prefix), and NO_COLOR, TERM and HOME.
set -euo pipefail
source=$1
page=$source/doc/hdr-sift.1

# The section's text without font changes and escaped minus signs.
section=$(awk '/^\.SH/ { inside = ($2 == "ENVIRONMENT") ; next } inside' "$page" |
          sed -e 's/\\f[BIRP]//g' -e 's/\\f([A-Z][A-Z]//g' -e 's/\\-/-/g')
[ -n "$section" ] || { echo "FAIL: $page has no ENVIRONMENT section" >&2; exit 1; }

names=$( { grep -rhoE 'getenv\("[A-Za-z_][A-Za-z0-9_]*"' "$source/src" | sed -E 's/.*\("([^"]*)"/\1/'
           grep -rhoE '"HDRSIFT_[A-Z0-9_]+' "$source/src" | tr -d '"'
           printf '%s\n' NO_COLOR TERM HOME; } | sort -u)
missing=()
for name in $names; do
  if [[ $name == *_ ]]; then
    grep -qE "(^|[^A-Za-z0-9_])${name}[A-Z0-9]" <<<"$section" || missing+=("$name*")
  else
    grep -qE "(^|[^A-Za-z0-9_])${name}([^A-Za-z0-9_]|$)" <<<"$section" || missing+=("$name")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "FAIL: the ENVIRONMENT section of $page lacks: ${missing[*]}" >&2
  exit 1
fi
echo "ENVIRONMENT describes all of: $(echo $names)"
