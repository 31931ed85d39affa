#!/usr/bin/env bash
# Runs the benchmarks that guard a speed or memory goal, in one run, and prints each measured
# ratio beside its goal. Every ratio compares two measurements of the same run (the machine may
# be shared, so only ratios are compared, never times across runs). Exits 1 when a goal is missed.
#   bench/ratios.sh            all goals
#   bench/ratios.sh save       only goals whose label contains "save"
#   PONTUM_SKIP_BUILD=1 bench/ratios.sh   without building the benchmarks first
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build_dir="${PONTUM_BUILD_DIR:-build}"
# PONTUM_SKIP_BUILD=1 runs the benchmark binary as it is (while another build runs in the folder).
[ -n "${PONTUM_SKIP_BUILD:-}" ] || cmake --build "$build_dir" --parallel 3 --target pontum_bench >/dev/null
json="$(mktemp)"
trap 'rm -f "$json"' EXIT
python3 - "$build_dir/bench/pontum_bench" "$json" "${1:-}" <<'PY'
import json, re, subprocess, sys

bench, out, only = sys.argv[1], sys.argv[2], sys.argv[3]

# label, goal, kind, measured benchmark, yardstick benchmark or counter name
#   ratio:   time of the benchmark / time of the yardstick, at most the goal
#   counter: a counter the benchmark reports (itself a ratio of its own two parts), at most the goal;
#            "ratio" is the counter of a pair timed in turns in one benchmark (bench::timePair)
#   ms:      the benchmark's time in milliseconds, at most the goal
# A goal of None is printed beside the others and decides nothing.
# Goals are what a user feels (the window's longest block on a road from the user's click, a
# start-up against the least a window showing text does); a ratio a user does not feel by itself,
# or a block measured from deeper than the click, is a guard against regressions ("guard"), with
# room above what the code gives today.
GOALS = [
    ("chart of 10,000 points, bars / 10,000 bare bars", 12.0, "counter", "BM_ChartOf10000PointsBars", "ratio"),
    ("chart of 10,000 points, line / 10,000 bare bars", 12.0, "counter", "BM_ChartOf10000PointsLine", "ratio"),
    ("chart of 10,000 points, pie / 10,000 bare bars", 12.0, "counter", "BM_ChartOf10000PointsPie", "ratio"),
    # Start-up against a bare window with one line of text: both pay the font system's start (the
    # first text of any program), so the ratio is the app's own work. The window without text pays
    # neither that nor the libraries a client loads, and its ratio moved with the machine and its
    # load (1.8-3.0x with the first screen at 0.1 s): printed beside it, deciding nothing.
    ("start-up: first screen / bare window with a line of text", 2.0, "counter", "BM_StartUp_PontumBesideBareWindow",
     "time_ratio_with_text"),
    ("start-up: first screen / bare window without text", None, "counter", "BM_StartUp_PontumBesideBareWindow", "time_ratio"),
    ("start-up: peak memory / bare window without text", 2.0, "counter", "BM_StartUp_PontumBesideBareWindow", "peak_ratio"),
    ("start-up, application installed (login card): first screen / bare window with a line of text", 2.0, "counter",
     "BM_StartUp_InstalledBesideBareWindow", "time_ratio_with_text"),
    ("start-up, application installed (login card): first screen / bare window without text", None, "counter",
     "BM_StartUp_InstalledBesideBareWindow", "time_ratio"),
    ("start-up, application installed: peak memory / bare window without text", 2.0, "counter",
     "BM_StartUp_InstalledBesideBareWindow", "peak_ratio"),
    ("first-ever start-up: first screen / bare window with a line of text in a new home", 2.0, "counter",
     "BM_StartUp_FirstEverBesideBareWindow", "time_ratio_with_text"),
    ("first-ever start-up: first screen / bare window without text in a new home", None, "counter",
     "BM_StartUp_FirstEverBesideBareWindow", "time_ratio"),
    ("generic save per row / plain prepared insert", 2.0, "counter", "BM_GenericSavePerRow", "ratio"),
    ("point of sale: refresh of 10,000 products through to the catalogue shown / parsed, bound in order, read and shown bare (guard)",
     2.0, "counter", "BM_PosCatalogueRefresh10k", "ratio"),
    ("point of sale: catalogue of 10,000 products loaded and shown / bare read shown bare (guard)", 2.0, "counter",
     "BM_PosCatalogueLoad10k", "ratio"),
    ("window's longest block: point-of-sale refresh of 10,000 products through to the catalogue shown (guard; ms)", 100.0,
     "counter", "BM_PosCatalogueRefresh10k", "longest_block_ms"),
    ("window's longest block: point-of-sale catalogue of 10,000 products loaded and shown (guard; ms)", 100.0, "counter",
     "BM_PosCatalogueLoad10k", "longest_block_ms"),
    # From the user's tap: "Point of sale" in the drawer, then the bar's back arrow.
    ("point of sale, 10,000 products: window's longest block, opened from the drawer (ms)", 100.0, "counter",
     "BM_PosOpenAndLeave10k", "open_longest_ms"),
    ("point of sale, 10,000 products: window's longest block, left by its back arrow (ms)", 100.0, "counter",
     "BM_PosOpenAndLeave10k", "leave_longest_ms"),
    ("point of sale, 10,000 products: opened and left / the same work bare", None, "counter", "BM_PosOpenAndLeave10k",
     "ratio"),
    ("local page of 1,000 rows / bare query", 1.5, "counter", "BM_LocalPageRead", "ratio"),
    # A regression guard: records are read one way (fromMap), which gives 1.5-1.7 here.
    ("menu paths as records / as maps (guard; plain reading gives 1.5-1.7)", 2.0, "counter", "BM_MenuPathsAsRecords",
     "ratio"),
    ("100,000 rows: deep page of 1,000 / first page of 1,000", 1.5, "counter", "BM_LargeTableDeepPageOf1000", "ratio"),
    ("100,000 rows: last page / first page", 2.0, "counter", "BM_LargeTableLastPage", "ratio"),
    ("100,000 rows: filter, exact value / first page", 2.0, "counter", "BM_LargeTableFilterExact", "ratio"),
    ("100,000 rows: filter, contained text / first page", 5.0, "counter", "BM_LargeTableFilterContains", "ratio"),
    ("100,000 rows: ordered first page / first page", 2.0, "counter", "BM_LargeTableOrdered", "ratio"),
    ("100,000 rows: ordered deep page / first page", 2.0, "counter", "BM_LargeTableOrderedDeep", "ratio"),
    ("new form fields saved / plain insert in one transaction", 2.0, "counter", "BM_NewFieldsSave", "ratio"),
    ("line cards prepared / copies of their fields", 1.5, "counter", "BM_LineCardPrepare", "ratio"),
    ("CSV export: 4x the columns / 1x (linear: 4)", 5.0, "counter", "BM_CsvExport80Beside20Columns", "ratio"),
    ("tile view of 1,000 rows shown / list view", 2.0, "counter", "BM_TileViewShown", "ratio"),
    ("tile view: slowest scroll step (ms)", 16.0, "counter", "BM_TileViewScrollStep", "slowest_step_ms"),
    ("list view of 10,000 rows: share of wheel steps over a frame (16 ms)", 0.02, "counter", "BM_ListViewWalk10k", "wheel_over_frame_share"),
    ("list view of 10,000 rows: window's longest block, wheel step (ms)", 100.0, "counter", "BM_ListViewWalk10k", "wheel_longest_ms"),
    ("list view of 10,000 rows: window's longest block, page step (ms)", 100.0, "counter", "BM_ListViewWalk10k", "page_longest_ms"),
    ("list view of 10,000 rows: window's longest block, drag to the end / End (ms)", 100.0, "counter", "BM_ListViewWalk10k", "end_longest_ms"),
    ("list view of 10,000 rows: window's longest block, resize (ms)", 100.0, "counter", "BM_ListViewWalk10k", "resize_longest_ms"),
    ("tile view of 10,000 rows: share of wheel steps over a frame (16 ms)", 0.02, "counter", "BM_TileViewWalk10k", "wheel_over_frame_share"),
    ("tile view of 10,000 rows: window's longest block, wheel step (ms)", 100.0, "counter", "BM_TileViewWalk10k", "wheel_longest_ms"),
    ("tile view of 10,000 rows: window's longest block, page step (ms)", 100.0, "counter", "BM_TileViewWalk10k", "page_longest_ms"),
    ("tile view of 10,000 rows: window's longest block, drag to the end / End (ms)", 100.0, "counter", "BM_TileViewWalk10k", "end_longest_ms"),
    ("tile view of 10,000 rows: window's longest block, resize (ms)", 100.0, "counter", "BM_TileViewWalk10k", "resize_longest_ms"),
    ("tile regrouping of 4,000 rows (ms)", 20.0, "ms", "BM_TileRegroup4000Beside1000", None),
    ("tile regrouping: 4,000 rows / 1,000 (linear: 4)", 5.0, "counter", "BM_TileRegroup4000Beside1000", "ratio"),
    ("10,000-row page decoded, shown, painted / bare QTableView", 1.5, "counter", "BM_ResultPageShownAndPainted",
     "ratio"),
    ("result grid: heap added per byte of its page", 0.5, "counter", "BM_ResultPageShownAndPainted",
     "view_bytes_per_page_byte"),
    ("edit mode start / copying the rows: time", 2.0, "counter", "BM_EditSessionStart", "ratio"),
    ("edit-mode grid shown and painted / bare editable QTableView", 3.0, "counter", "BM_EditGridShownAndPainted", "ratio"),
    ("edit mode start / copying the rows: memory", 2.0, "counter", "BM_EditSessionStart", "memory_to_copy"),
    ("quick search keystroke, 10,000 menus: cards / bare query", 2.0, "counter", "BM_QuickSearchCards", "ratio"),
    ("metadata generation, 200 tables x 40 columns / plain insert of its rows", 2.0, "counter",
     "BM_GenerationFromDescriptors", "ratio"),
    ("configuration import, 10,000 paths and 100,000 fields / plain bound insert (guard)", 2.0, "counter",
     "BM_ConfigImportRows", "ratio"),
    ("configuration import again, into tables holding it / plain skip of present rows (guard)", 2.0, "counter",
     "BM_ConfigImportAgain", "ratio"),
    ("window's longest block: contains search of 1,000,000 local rows (ms)", 100.0, "counter",
     "BM_UiBlockContainsSearchOfAMillionRows", "longest_block_ms"),
    ("window's longest block: first exact search of 1,000,000 local rows (ms)", 100.0, "counter",
     "BM_UiBlockFirstExactSearchOfAMillionRows", "longest_block_ms"),
    ("window's longest block: first print of a run (ms)", 100.0, "counter", "BM_UiBlockFirstPrint", "longest_block_ms"),
    ("window's longest block: configuration import, 10,000 paths and 100,000 fields (ms)", 100.0, "counter",
     "BM_WriteBlockConfigImport", "longest_block_ms"),
    ("window's longest block: configuration export to one file, 10,000 menu paths (ms)", 100.0, "counter",
     "BM_WriteBlockExportToOneFile", "longest_block_ms"),
    ("window's longest block: standard configuration export, 10,000 menu paths (ms)", 100.0, "counter",
     "BM_WriteBlockExportLocally", "longest_block_ms"),
    ("window's longest block: metadata generation store step, 24,000 fields (ms)", 100.0, "counter",
     "BM_WriteBlockGenerationStore", "longest_block_ms"),
    ("window's longest block: metadata generation store step, 96,000 fields (ms)", 100.0, "counter",
     "BM_WriteBlockGenerationStore96k", "longest_block_ms"),
    ("window's longest block: local-schema generation with its rules (ms)", 100.0, "counter",
     "BM_WriteBlockLocalSchemaGeneration", "longest_block_ms"),
    # From the user's click: "View Data" in the menu of the sample's chart over 10,000 products.
    ("View Data from the chart's menu, 10,000 records: window's longest block, opening (ms)", 100.0, "counter",
     "BM_ViewDataFromTheChartMenu10k", "open_longest_ms"),
    ("View Data from the chart's menu, 10,000 records: window's longest block, to the table (ms)", 100.0, "counter",
     "BM_ViewDataFromTheChartMenu10k", "table_longest_ms"),
    ("View Data from the chart's menu, 10,000 records: window's longest block, to the gantt chart (ms)", 100.0, "counter",
     "BM_ViewDataFromTheChartMenu10k", "gantt_longest_ms"),
    ("View Data from the chart's menu, 10,000 records: window's longest block, to the step form (ms)", 100.0, "counter",
     "BM_ViewDataFromTheChartMenu10k", "step_longest_ms"),
    ("View Data from the chart's menu, 10,000 records: window's longest block, back to the cards (ms)", 100.0, "counter",
     "BM_ViewDataFromTheChartMenu10k", "list_longest_ms"),
    ("View Data from the chart's menu, 10,000 records: window's longest block, Save (ms)", 100.0, "counter",
     "BM_ViewDataFromTheChartMenu10k", "save_longest_ms"),
    ("View Data from the chart's menu, 10,000 records: window's longest block, Back (ms)", 100.0, "counter",
     "BM_ViewDataFromTheChartMenu10k", "back_longest_ms"),
    ("View Data from the chart's menu, 10,000 records: heap added per record while open (bytes)", 10240.0, "counter",
     "BM_ViewDataFromTheChartMenu10k", "open_heap_bytes_per_record"),
    ("View Data from the chart's menu, 10,000 records: heap still held per record after Back (bytes)", 10240.0,
     "counter", "BM_ViewDataFromTheChartMenu10k", "held_after_back_bytes_per_record"),
    ("View Data from the chart's menu, 10,000 records: the whole road / the same work bare", None, "counter",
     "BM_ViewDataFromTheChartMenu10k", "ratio"),
    # From the user's tap: Save on View Data of the chart's records after every line's price was
    # typed over, then the title's back arrow. The time is both steps together.
    ("View Data, 1,000 edited lines: window's longest block, Save until the page is shown again (ms)", 100.0, "counter",
     "BM_ViewDataSaveOfEditedLines/1000", "save_longest_ms"),
    ("View Data, 10,000 edited lines: window's longest block, Save until the page is shown again (ms)", 100.0, "counter",
     "BM_ViewDataSaveOfEditedLines/10000", "save_longest_ms"),
    ("View Data, 1,000 edited lines: window's longest block, Back after the save (ms)", 100.0, "counter",
     "BM_ViewDataSaveOfEditedLines/1000", "back_longest_ms"),
    ("View Data, 10,000 edited lines: window's longest block, Back after the save (ms)", 100.0, "counter",
     "BM_ViewDataSaveOfEditedLines/10000", "back_longest_ms"),
    ("View Data, Save and Back of 10,000 edited lines / of 1,000 (linear: 10)", 15.0, "ratio",
     "BM_ViewDataSaveOfEditedLines/10000", "BM_ViewDataSaveOfEditedLines/1000"),
    # A line looked at and edited may cost what a record may (10 KB): its fields are its tab's, shared
    # by every line, and its texts its item's until one changes (copies of the 27 fields cost 37 KB).
    ("View Data, 1,000 edited lines: heap added per line edited (bytes)", 10240.0, "counter",
     "BM_ViewDataSaveOfEditedLines/1000", "edited_heap_bytes_per_line"),
    ("View Data, 10,000 edited lines: heap added per line edited (bytes)", 10240.0, "counter",
     "BM_ViewDataSaveOfEditedLines/10000", "edited_heap_bytes_per_line"),
    # From the user's tap on the flow menu's table entry, View Data of the chart's records shown.
    ("View Data, 1,000 records: window's longest block, to the table (ms)", 100.0, "counter",
     "BM_ViewDataToTheTable/1000", "table_longest_ms"),
    ("View Data, 10,000 records: window's longest block, to the table (ms)", 100.0, "counter",
     "BM_ViewDataToTheTable/10000", "table_longest_ms"),
    ("View Data, the table of 10,000 records / of 1,000 (linear: 10)", 15.0, "ratio", "BM_ViewDataToTheTable/10000",
     "BM_ViewDataToTheTable/1000"),
    # From the user's tap on a product, with 50 or 500 lines on the receipt already.
    ("point of sale: a product tap with 500 lines on the receipt / with 50", 2.0, "ratio", "BM_PosReceiptTap/500",
     "BM_PosReceiptTap/50"),
    ("point of sale, 500 lines on the receipt: window's longest block, a product tap (ms)", 100.0, "counter",
     "BM_PosReceiptTap/500", "longest_block_ms"),
    # From the user's tap: Refresh on a message tile whose text adds up a local table's records.
    ("message tile, formula over 100 records: window's longest block, Refresh (ms)", 100.0, "counter",
     "BM_MessageTileRefresh/100", "longest_block_ms"),
    ("message tile, formula over 1,000 records: window's longest block, Refresh (ms)", 100.0, "counter",
     "BM_MessageTileRefresh/1000", "longest_block_ms"),
    ("message tile, formula over 10,000 records: window's longest block, Refresh (ms)", 100.0, "counter",
     "BM_MessageTileRefresh/10000", "longest_block_ms"),
    ("message tile: Refresh over 1,000 records / over 100 (linear: 10)", 15.0, "ratio", "BM_MessageTileRefresh/1000",
     "BM_MessageTileRefresh/100"),
    ("message tile: Refresh over 10,000 records / over 1,000 (linear: 10)", 15.0, "ratio", "BM_MessageTileRefresh/10000",
     "BM_MessageTileRefresh/1000"),
    # From the user's tap: Search in the picker of a field's value, the test server answering the
    # page of 20 with 100,000 rows (about 10 MB), or with 96 MiB, past the read budget. The time to
    # the rows or the refusal is printed and decides nothing.
    ("picker, a page of 20 answered with 100,000 rows: window's longest block, Search to the rows (ms)", 100.0,
     "counter", "BM_PickerAnsweredWithManyRows", "longest_block_ms"),
    ("picker, a page of 20 answered with 100,000 rows: Search to the rows shown (ms)", None, "counter",
     "BM_PickerAnsweredWithManyRows", "answer_ms"),
    ("picker answered with 96 MiB: window's longest block, Search to the refusal (ms)", 100.0, "counter",
     "BM_PickerAnsweredPastTheBudget", "longest_block_ms"),
    ("picker answered with 96 MiB: Search to the refusal shown (ms)", None, "counter", "BM_PickerAnsweredPastTheBudget",
     "answer_ms"),
    # Guards: these start after the records were read, deeper than the user's click.
    ("View Data of 1,000 records: window's longest block, open, scroll and close (guard; ms)", 100.0, "counter",
     "BM_ViewData/1000", "longest_block_ms"),
    ("View Data of 10,000 records: window's longest block, open, scroll and close (guard; ms)", 100.0, "counter",
     "BM_ViewData/10000", "longest_block_ms"),
    # Linear gives about 1 (the allocator's slack moves it a little); each card holding a copy of
    # every line made it grow with the records, tenfold at 1,000.
    ("View Data of 1,000 records: heap per record / at 100 records (guard)", 2.0, "counter", "BM_ViewData/1000",
     "memory_per_record_beside_100"),
    ("View Data of 10,000 records: heap per record / at 100 records (guard)", 2.0, "counter", "BM_ViewData/10000",
     "memory_per_record_beside_100"),
    # Pages of every size are made the same way, so a cost every record pays alike leaves the ratio
    # above at 1: the bound a record has holds the heap per record itself (about 0.9 KB today; a
    # line document made for every record costs 30-40 KB).
    ("View Data of 10,000 records: heap per record open (guard; bytes)", 10240.0, "counter", "BM_ViewData/10000",
     "heap_per_record_bytes"),
    ("window's longest block: opening the \"Local\" module (ms)", 100.0, "counter", "BM_OpenLocalModule",
     "longest_block_ms"),
    ("window's longest block: opening the menu paths' search screen (ms)", 100.0, "counter",
     "BM_OpenConfigurationSearch", "longest_block_ms"),
    ("window's longest block: opening a menu path's form, 52 fields (ms)", 100.0, "counter", "BM_OpenMenuPathForm",
     "longest_block_ms"),
]

goals = [g for g in GOALS if only.lower() in g[0].lower()]
names = {g[3] for g in goals} | {g[4] for g in goals if g[2] == "ratio"}
bases = sorted({n.split("/")[0] for n in names})
regex = "^(" + "|".join(re.escape(n) for n in bases) + ")(/|$)"
subprocess.run([bench, f"--benchmark_filter={regex}", f"--benchmark_out={out}", "--benchmark_out_format=json"],
               check=True, stdout=subprocess.DEVNULL)

runs = {}
for b in json.load(open(out))["benchmarks"]:
    # "BM_X/4000/iterations:5" stands as "BM_X/4000": fixed iterations and the like are not its name.
    name = re.sub(r"/(iterations|repeats|min_time|manual_time|real_time)(:[^/]*)?", "", b["run_name"])
    # With repetitions the median stands for the benchmark; otherwise its one run.
    if b.get("aggregate_name") == "median" or (b.get("run_type") == "iteration" and name not in runs):
        runs[name] = b

def millis(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b["real_time"] * scale

def unit_of(kind, other):
    # A counter in milliseconds (a longest block, a slowest step) is a time, one in bytes a size;
    # the others are ratios.
    if kind == "ms" or (kind == "counter" and other.endswith("_ms")):
        return " ms"
    if kind == "counter" and "_bytes" in other:
        return " B"
    return "x"

missed = 0
print(f"{'goal':62} {'measured':>9} {'goal':>8}")
for label, goal, kind, name, other in goals:
    b = runs.get(name)
    if b is None or (kind == "ratio" and other not in runs) or (kind == "counter" and other not in b):
        print(f"{label:62} {'no run':>9} {goal or 0:>8.2f}  MISSED")
        missed += 1
        continue
    if kind == "ratio":
        value = millis(b) / millis(runs[other])
    elif kind == "counter":
        value = b[other]
    else:
        value = millis(b)
    unit = unit_of(kind, other)
    if goal is None:
        print(f"{label:62} {value:>8.2f}{unit:<3} {'':>8}")
        continue
    ok = value <= goal
    missed += 0 if ok else 1
    print(f"{label:62} {value:>8.2f}{unit:<3} {goal:>5.2f}{unit:<3} {'ok' if ok else 'MISSED'}")
sys.exit(1 if missed else 0)
PY
