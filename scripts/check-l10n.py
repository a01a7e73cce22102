#!/usr/bin/env python3
"""Check the translation tables in lib/l10n/.

Each of fa.json, ar.json and en.json must be one JSON object (no duplicate
names) mapping an English key to a non-empty text; the three must hold
exactly the same keys, and every "{name}" placeholder of a key must appear in
each of its translations, since the program fills placeholders by name.

Usage: scripts/check-l10n.py [DIRECTORY]   (default: lib/l10n beside scripts/)
Exits 0 when all is well, 1 with one line per problem otherwise.
"""

import json
import re
import sys
from pathlib import Path

LANGUAGES = ("fa", "ar", "en")
PLACEHOLDER = re.compile(r"\{([^{}\s]+)\}")


class DuplicateKey(ValueError):
    pass


def _object_without_duplicates(pairs):
    table = {}
    for name, value in pairs:
        if name in table:
            raise DuplicateKey(f"duplicate key {name!r}")
        table[name] = value
    return table


def load_table(path, problems):
    """Return the table of one file, or None (with a problem noted)."""
    try:
        text = path.read_text(encoding="utf-8")
    except FileNotFoundError:
        problems.append(f"{path}: file missing")
        return None
    except (OSError, UnicodeDecodeError) as error:
        problems.append(f"{path}: cannot read as UTF-8: {error}")
        return None
    try:
        table = json.loads(text, object_pairs_hook=_object_without_duplicates)
    except DuplicateKey as error:
        problems.append(f"{path}: {error}")
        return None
    except json.JSONDecodeError as error:
        problems.append(f"{path}: invalid JSON: {error}")
        return None
    if not isinstance(table, dict):
        problems.append(f"{path}: top level is {type(table).__name__}, not an object")
        return None
    return table


def check(directory):
    problems = []
    tables = {}
    for lang in LANGUAGES:
        table = load_table(directory / f"{lang}.json", problems)
        if table is not None:
            tables[lang] = table

    for lang, table in tables.items():
        for key, value in table.items():
            if not isinstance(value, str):
                problems.append(f"{lang}.json: {key!r}: value is {type(value).__name__}, not a string")
            elif not value.strip():
                problems.append(f"{lang}.json: {key!r}: value is empty")
            else:
                missing = [p for p in PLACEHOLDER.findall(key) if "{" + p + "}" not in value]
                for name in missing:
                    problems.append(f"{lang}.json: {key!r}: translation lacks placeholder {{{name}}}")

    if len(tables) == len(LANGUAGES):
        all_keys = set().union(*(set(t) for t in tables.values()))
        for lang, table in tables.items():
            for key in sorted(all_keys - set(table)):
                others = [o for o in LANGUAGES if o != lang and key in tables[o]]
                problems.append(f"{lang}.json: key {key!r} missing (present in {', '.join(others)})")
    return problems, tables


def main(argv):
    if len(argv) > 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    default = Path(__file__).resolve().parent.parent / "lib" / "l10n"
    directory = Path(argv[1]) if len(argv) == 2 else default
    problems, tables = check(directory)
    if problems:
        for line in problems:
            print(f"check-l10n: {line}", file=sys.stderr)
        print(f"check-l10n: FAILED with {len(problems)} problem(s) in {directory}", file=sys.stderr)
        return 1
    print(f"check-l10n: OK, {len(tables['en'])} keys in {', '.join(LANGUAGES)} ({directory})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
