#!/usr/bin/env bash
# Fails when a co_await expression holds a braced temporary (`co_await f({a, b})`,
# `co_await f(x, {})`, `co_await f(Type{a})`) or a lambda that captures by copy
# (`co_await f([x] { ... })`). g++ 12 may destroy such a temporary twice; make the task (or the
# value) in a local before the co_await instead. Lambdas capturing nothing, `this` or references
# are fine. Nor may a co_await be an arm of the conditional operator (`c ? co_await a : b`): g++ 12
# may destroy its result twice there too.
# Usage: scripts/check-async.sh [folder ...]   (default: src tests bench)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

folders=("$@")
[ ${#folders[@]} -eq 0 ] && folders=(src tests bench)

files=()
for folder in "${folders[@]}"; do
    [ -d "$folder" ] || continue
    while IFS= read -r -d '' file; do files+=("$file"); done \
        < <(find "$folder" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
done
[ ${#files[@]} -eq 0 ] && exit 0

perl -e '
use strict;
use warnings;

my $found = 0;

# Comments, string and character literals become blanks (newlines kept), so braces in them do not count.
sub blank {
    my ($text) = @_;
    $text =~ s{
        (//[^\n]*) | (/\*.*?\*/) | (R"([^(\s]*)\(.*?\)\4") | ("(?:\\.|[^"\\\n])*") | (\x27(?:\\.|[^\x27\\\n])*\x27)
    }{ my $m = $&; $m =~ s/[^\n]/ /g; $m }gsex;
    return $text;
}

sub line_of { my ($text, $pos) = @_; return 1 + (substr($text, 0, $pos) =~ tr/\n//); }

# The position just after the bracket that closes the one opened at $pos.
sub skip_group {
    my ($text, $pos) = @_;
    my $depth = 0;
    for (my $i = $pos; $i < length $text; ++$i) {
        my $c = substr($text, $i, 1);
        if ($c =~ /[({\[]/) { ++$depth; }
        elsif ($c =~ /[)}\]]/) { --$depth; return $i + 1 if $depth == 0; }
    }
    return length $text;
}

# A brace opens a lambda body when what precedes it is a capture list, a parameter list,
# "mutable", a trailing return type or a noexcept.
sub opens_lambda {
    my ($before) = @_;
    return 1 if $before =~ /[\])]\s*$/;
    return 1 if $before =~ /\bmutable\s*$/;
    return 1 if $before =~ /\bnoexcept\s*$/;
    return 1 if $before =~ /\)\s*(?:mutable\s*)?->\s*[\w:<>,\s*&]+$/;
    return 0;
}

# True when the lambda whose body opens after $before captures anything by copy.
sub copying_capture {
    my ($before) = @_;
    return 0 unless $before =~ /\[([^\[\]]*)\]\s*(?:\([^()]*\))?\s*(?:mutable\s*)?(?:noexcept\s*)?(?:->\s*[\w:<>,\s*&]+)?$/;
    for my $capture (split /,/, $1) {
        $capture =~ s/^\s+|\s+$//g;
        next if $capture eq "" || $capture eq "this" || $capture =~ /^&/;
        return 1;
    }
    return 0;
}

for my $file (@ARGV) {
    open(my $fh, "<", $file) or die "$file: $!";
    local $/;
    my $text = blank(<$fh>);
    close $fh;
    # A co_await as an arm of the conditional operator: g++ 12 may destroy the awaited result
    # twice (a saved document ended up one reference short). Use if/else with a named result.
    while ($text =~ /[?:]\s*co_await\b/g) {
        my $at = pos($text);
        my $head = substr($text, 0, $at);
        next if $head =~ /::\s*co_await$/;
        # A ":" arm only counts when its statement holds a "?" (not a case label).
        if ($head =~ /:\s*co_await$/) {
            my ($statement) = $head =~ /([^;{}]*)$/;
            next unless $statement =~ /\?/;
        }
        printf "%s:%d: co_await as an arm of ?: ; await each arm in an if/else instead\n",
            $file, line_of($text, $at);
        $found = 1;
    }
    while ($text =~ /\bco_await\b/g) {
        my $start = pos($text);
        my $depth = 0;
        my $i = $start;
        while ($i < length $text) {
            my $c = substr($text, $i, 1);
            if ($c eq "{") {
                my $before = substr($text, $start, $i - $start);
                if ($before =~ /\S/ && !opens_lambda($before)) {
                    printf "%s:%d: braced temporary inside co_await; name it in a local first\n",
                        $file, line_of($text, $i);
                    $found = 1;
                    last;
                }
                if (copying_capture($before)) {
                    printf "%s:%d: lambda capturing by copy inside co_await; make the task in a local first\n",
                        $file, line_of($text, $i);
                    $found = 1;
                    last;
                }
                $i = skip_group($text, $i);
                next;
            }
            if ($c eq "(" || $c eq "[") { ++$depth; }
            elsif ($c eq ")" || $c eq "]" || $c eq "}") { last if $depth == 0; --$depth; }
            elsif ($c eq ";" || ($c eq "," && $depth == 0)) { last; }
            ++$i;
        }
    }
}
exit $found;
' "${files[@]}"
