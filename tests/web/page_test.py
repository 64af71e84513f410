#!/usr/bin/env python3
"""The built page in headless Chromium, served as static files by
`python3 -m http.server`: each example opened from the menu downloads the
JEDEC file and the picture that the native `zedrax build` writes, and so does
a design picked with the file picker or dropped on the text, and the test
vectors those of zedrax vectors; a typo gives its message at
its line, with the line marked; a wrong level in the function table shows as
a mismatch; window.zedrax answers scripts. Leaves screenshots (wide and phone)
for CI to keep.

usage: page_test.py --web BUILD-WEB/web --native PATH/TO/zedrax --screenshots DIR
Exit status 77 (skipped) when Chromium, its driver or Selenium is missing.
"""
import argparse
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = pathlib.Path(__file__).resolve().parents[2]
SKIP = 77


def skip(why: str) -> int:
    print("SKIP: " + why)
    return SKIP


def find_browser():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def native_build(native: pathlib.Path, example: pathlib.Path, suffix: str) -> bytes:
    """The file of `suffix` (.jed, .svg) that zedrax build writes of the example."""
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(example, work)
        subprocess.run([str(native), "build", "--svg", example.stem + ".svg", example.name], cwd=work, check=True,
                       capture_output=True)
        return (pathlib.Path(work) / (example.stem + suffix)).read_bytes()


class Page:
    def __init__(self, driver, downloads: pathlib.Path):
        self.driver = driver
        self.downloads = downloads

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def builds(self) -> int:
        return int(self.js("return Number(document.body.dataset.builds || 0)"))

    def wait(self, condition, what: str, timeout=20.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            value = condition()
            if value:
                return value
            time.sleep(0.05)
        raise AssertionError("timed out waiting for " + what)

    def after_build(self, action):
        """Runs `action` and waits for the rebuild after its last edit."""
        before = self.builds()
        action()
        self.wait(lambda: self.builds() > before and self.js("return !document.body.dataset.pending"), "a build")

    def choose_example(self, name: str):
        from selenium.webdriver.support.ui import Select
        menu = Select(self.driver.find_element("id", "examples"))
        menu.select_by_value("")  # so that choosing the example shown again opens it afresh
        self.after_build(lambda: menu.select_by_value(name))

    def download(self, button: str, name: str) -> bytes:
        target = self.downloads / name
        if target.exists():
            target.unlink()
        self.driver.find_element("id", button).click()
        self.wait(lambda: target.exists() and not (self.downloads / (name + ".crdownload")).exists(),
                  "the download of " + name)
        return target.read_bytes()

    def select(self, line: int, column: int, length: int):
        """Selects `length` characters of the design from `column` of `line`."""
        self.driver.find_element("id", "design").click()
        self.js("""const t = document.getElementById('design');
                   const lines = t.value.split('\\n');
                   let at = arguments[1] - 1;
                   for (let i = 0; i < arguments[0] - 1; ++i) at += lines[i].length + 1;
                   t.setSelectionRange(at, at + arguments[2]);""", line, column, length)

    def type_at(self, line: int, column: int, keys: str):
        """Types `keys` in the design with the caret before `column` of `line`."""
        self.select(line, column, 0)
        self.after_build(lambda: self.driver.find_element("id", "design").send_keys(keys))

    def replace_line(self, line: int, old: str, new: str):
        """Selects `old` on `line` and types `new` over it."""
        text = self.js("return document.getElementById('design').value.split('\\n')[arguments[0] - 1]", line)
        assert old in text, f"line {line} does not hold {old!r}"
        self.select(line, text.index(old) + 1, len(old))
        self.after_build(lambda: self.driver.find_element("id", "design").send_keys(new))

    def diagnostics(self):
        return self.js("""return [...document.querySelectorAll('#diagnostics li')].map((li) => ({
                            severity: li.className, text: li.querySelector('.place').textContent}));""")

    def marked_lines(self):
        return self.js("""return [...document.querySelectorAll('#gutter .marked')].map((n) =>
                            [Number(n.textContent), n.className.replace('marked ', '')]);""")


def check_examples(page: Page, native: pathlib.Path, failures: list):
    for example in sorted((SOURCE / "examples").glob("*.PLD")):
        page.choose_example(example.name)
        status = page.js("return document.getElementById('status').textContent")
        if not status.startswith("Built, checked and simulated"):
            failures.append(f"{example.name}: the page says {status!r}")
            continue
        for button, suffix in (("download-jedec", ".jed"), ("download-svg", ".svg")):
            if page.download(button, example.stem + suffix) != native_build(native, example, suffix):
                failures.append(f"{example.name}: the {suffix} download differs from zedrax build's")
        if not page.js("return document.querySelector('#picture img') !== null"):
            failures.append(f"{example.name}: no picture of the device")
        if "Every level expected matches" not in page.js("return document.getElementById('table-summary').textContent"):
            failures.append(f"{example.name}: its function table does not pass on the page")


def check_typo(page: Page, failures: list):
    # DEMO.PLD line 32 is "S1   = A * B": a name BX, which no pin has, in column 12.
    page.choose_example("DEMO.PLD")
    page.type_at(32, 13, "X")
    messages = page.diagnostics()
    wanted = "DEMO.PLD:32:12: error: BX is not a pin name"
    if not any(m["severity"] == "error" and m["text"] == wanted for m in messages):
        failures.append(f"typo: no message {wanted!r} among {messages}")
    marked = page.marked_lines()
    if [32, "error"] not in marked:
        failures.append(f"typo: line 32 is not marked as an error; marked: {marked}")
    if page.js("return document.getElementById('download-jedec').disabled") is not True:
        failures.append("typo: a design with an error still offers a JEDEC file")
    # The message, reached with the keyboard, takes the caret to its place.
    from selenium.webdriver.common.keys import Keys
    page.driver.find_element("css selector", "#diagnostics li.error .place").send_keys(Keys.ENTER)
    caret = page.js("""const t = document.getElementById('design');
                       const before = t.value.slice(0, t.selectionStart).split('\\n');
                       return [before.length, before[before.length - 1].length + 1];""")
    if caret != [32, 12]:
        failures.append(f"typo: the message put the caret at line/column {caret}, not 32/12")


def check_mismatch(page: Page, failures: list):
    # DEMO.PLD line 39, the table's second vector, expects S1 (its last column) L; make it H.
    page.choose_example("DEMO.PLD")
    page.replace_line(39, "H  L   ; clear", "H  H   ; clear")
    rows = page.js("return [...document.querySelectorAll('#table-view .mismatch')].map((r) => r.textContent)")
    if len(rows) != 1 or rows[0].split()[:2] != ["2", "39"]:
        failures.append(f"mismatch: the marked rows of the table are {rows}, not vector 2 of line 39")
    wanted = "DEMO.PLD:39: error: vector 2: S1 is L, expected H"
    messages = page.diagnostics()
    if not any(m["text"] == wanted for m in messages):
        failures.append(f"mismatch: no message {wanted!r} among {messages}")
    if [39, "error"] not in page.marked_lines():
        failures.append("mismatch: line 39 is not marked")


def check_opening(page: Page, native: pathlib.Path, failures: list):
    """A design opened with the file picker, and one dropped on the text under
    a name with blanks, which its messages keep."""
    for how, example, name in (("picked", "REG16.PLD", "REG16.PLD"), ("dropped", "TRAFFIC.PLD", "my traffic.pld")):
        path = SOURCE / "examples" / example
        if how == "picked":
            page.after_build(lambda: page.driver.find_element("id", "open").send_keys(str(path)))
        else:
            page.after_build(lambda: page.js(
                """const bytes = Uint8Array.from(arguments[1], (c) => c.charCodeAt(0));
                   const files = new DataTransfer();
                   files.items.add(new File([bytes], arguments[0]));
                   document.getElementById('drop').dispatchEvent(
                       new DragEvent('drop', {dataTransfer: files, bubbles: true, cancelable: true}));""",
                name, path.read_bytes().decode("latin1")))
        shown = page.js("return document.getElementById('design-name').textContent")
        same = page.download("download-jedec", name.rsplit(".", 1)[0] + ".jed") == native_build(native, path, ".jed")
        if shown != name or not same:
            failures.append(f"{example} {how}: shown as {shown!r}, its JEDEC file "
                            f"{'the same as' if same else 'other than'} zedrax build's")
    # TRAFFIC.PLD line 37 is "HY = /S1 * S0": S0X, in column 12, names no pin.
    page.type_at(37, 14, "X")
    wanted = "my traffic.pld:37:12: error: S0X is not a pin name"
    if not any(m["text"] == wanted for m in page.diagnostics()) or [37, "error"] not in page.marked_lines():
        failures.append(f"my traffic.pld: no {wanted!r} at a marked line 37: {page.diagnostics()}")


def check_vectors(page: Page, native: pathlib.Path, failures: list):
    """The test vectors found on request download as zedrax vectors writes them."""
    example = SOURCE / "examples" / "DEMO.PLD"
    page.choose_example(example.name)
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(example, work)
        subprocess.run([str(native), "vectors", "-o", "DEMO.vec", example.name], cwd=work, check=True,
                       capture_output=True)
        wanted = (pathlib.Path(work) / "DEMO.vec").read_bytes()
    if page.download("download-vectors", "DEMO.vec") != wanted:
        failures.append("DEMO.PLD: the test vectors downloaded differ from zedrax vectors'")


# Edits of DEMO.PLD that give other kinds of message, each at the line it is
# about: (line, text replaced, by, the message, its severity).
OTHER_KINDS = [
    # "     + C", the second term of S1, made the same as its first, "A * B" (column 8).
    (33, "+ C", "+ A * B", "DEMO.PLD:33:8: warning: product term 2 of S1 repeats its product term 1", "warning"),
    # The third vector's S1 level (column 42) given as Q, no level at all.
    (40, "L   H  L", "L   H  Q",
     "DEMO.PLD:40:42: error: 'Q' is no value: use L or 0, H or 1, X, or C for the clock", "error"),
]


def check_other_kinds(page: Page, failures: list):
    for line, old, new, wanted, severity in OTHER_KINDS:
        page.choose_example("DEMO.PLD")
        page.replace_line(line, old, new)
        messages = page.diagnostics()
        if not any(m["severity"] == severity and m["text"] == wanted for m in messages):
            failures.append(f"line {line} edited: no message {wanted!r} among {messages}")
        if [line, severity] not in page.marked_lines():
            failures.append(f"line {line} edited: not marked {severity}; marked: {page.marked_lines()}")


def check_script_interface(page: Page, native: pathlib.Path, failures: list):
    example = SOURCE / "examples" / "COUNT8.PLD"
    text = example.read_bytes().decode("latin1")
    result = page.driver.execute_async_script(
        """const done = arguments[arguments.length - 1];
           const text = arguments[0];
           window.zedrax.ready.then(async () => {
             // The median of a few builds, the first (the module's code still cold) among them.
             const times = [];
             let built;
             for (let i = 0; i < 9; ++i) {
               const started = performance.now();
               built = await window.zedrax.build(text);
               times.push(performance.now() - started);
             }
             const took = times.sort((a, b) => a - b)[4];
             const broken = await window.zedrax.check(text.replace('Q0 := /CLR', 'Q0 := /CLRX'));
             const sim = await window.zedrax.sim(text, 'CLK /CLR /LOAD EN D7 D6 D5 D4 D3 D2 D1 D0 Q0\\n' +
                                                       'C 0 1 0 X X X X X X X X H\\n');
             const svg = await window.zedrax.svg(text);
             done({jedec: built.jedec, diagnostics: built.diagnostics, took, broken: broken.diagnostics,
                   sim: sim.diagnostics, svg: svg.slice(0, 200)});
           });""", text)
    if result["jedec"].encode("latin1") != native_build(native, example, ".jed"):
        failures.append("window.zedrax.build: its jedec differs from zedrax build's")
    if result["diagnostics"] != []:
        failures.append(f"window.zedrax.build: messages for a clean design: {result['diagnostics']}")
    first = result["broken"][0] if result["broken"] else {}
    if (first.get("file"), first.get("line"), first.get("column"), first.get("severity")) != \
            ("design.pld", 22, 7, "error") or "CLRX" not in first.get("text", ""):
        failures.append(f"window.zedrax.check: the misspelt name gives {result['broken']}")
    # A clear (/CLR at 0 with the clock) leaves Q0 low: H is a mismatch of vector 1 on the table's line 2.
    mismatch = [d for d in result["sim"] if d["text"].startswith("vector 1: Q0")]
    if not mismatch or mismatch[0]["file"] != "table.txt" or mismatch[0]["line"] != 2:
        failures.append(f"window.zedrax.sim: a table given apart gives {result['sim']}")
    if "<svg" not in result["svg"]:
        failures.append("window.zedrax.svg: no SVG picture")
    print(f"COUNT8.PLD through window.zedrax.build: {result['took']:.2f} ms (the median of 9)")


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True, type=pathlib.Path)
    parser.add_argument("--native", required=True, type=pathlib.Path)
    parser.add_argument("--screenshots", required=True, type=pathlib.Path)
    args = parser.parse_args()
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        return skip("Selenium (Debian package python3-selenium) is not installed")
    browser = find_browser()
    if browser is None:
        return skip("Chromium (Debian package chromium) is not installed")
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    if not pathlib.Path(driver_path).exists():
        return skip("chromedriver (Debian package chromium-driver) is not installed")
    native = args.native.resolve()
    if not native.exists():
        sys.exit(f"no native zedrax at {native}: build it first, or name it with -DZEDRAX_NATIVE=PATH")

    server = subprocess.Popen([sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1"],
                              cwd=args.web, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    failures = []
    with tempfile.TemporaryDirectory() as downloads:
        driver = None
        try:
            port = server.stdout.readline().split(" port ")[1].split()[0]
            options = Options()
            options.binary_location = browser
            for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=1400,1000"):
                options.add_argument(argument)
            options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                                      "download.prompt_for_download": False})
            driver = webdriver.Chrome(service=Service(driver_path), options=options)
            driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
            driver.set_script_timeout(30)
            page = Page(driver, pathlib.Path(downloads))
            driver.get(f"http://127.0.0.1:{port}/")
            try:
                page.wait(lambda: page.builds() > 0, "the first build")
            except AssertionError:
                print("the page says: " + page.js("return document.getElementById('status').textContent"))
                print(f"the browser's console: {driver.get_log('browser')}")
                raise

            check_examples(page, native, failures)
            check_opening(page, native, failures)
            check_vectors(page, native, failures)
            check_script_interface(page, native, failures)
            check_typo(page, failures)
            args.screenshots.mkdir(parents=True, exist_ok=True)
            driver.save_screenshot(str(args.screenshots / "page-typo.png"))
            check_mismatch(page, failures)
            page.js("document.querySelector('#table-view').scrollIntoView()")
            driver.save_screenshot(str(args.screenshots / "page-mismatch.png"))
            check_other_kinds(page, failures)
            page.choose_example("COUNT8.PLD")
            print("the page's rebuild of COUNT8.PLD (build, check, table run, drawing): "
                  f"{page.js('return document.body.dataset.rebuildMs')} ms")
            page.js("window.scrollTo(0, 0)")
            driver.save_screenshot(str(args.screenshots / "page.png"))
            driver.set_window_size(390, 844)
            driver.save_screenshot(str(args.screenshots / "page-phone.png"))
            if page.js("return document.documentElement.scrollWidth > window.innerWidth + 1"):
                failures.append("phone: the page is wider than a phone's screen")
            severe = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
            if severe:
                failures.append(f"the browser's console has errors: {severe}")
        finally:
            if driver is not None:
                driver.quit()
            server.kill()
            server.wait()
    for failure in failures:
        print("FAIL " + failure)
    if failures:
        return 1
    print(f"the page builds every example to zedrax build's bytes; screenshots in {args.screenshots}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
