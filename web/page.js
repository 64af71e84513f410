// The page: the design in a text area, built again on every edit by the
// core (window.zedrax), its messages under it with their lines marked, and
// the results beside it.
"use strict";

(function () {
  const $ = (id) => document.getElementById(id);
  const design = $("design");
  const table = $("table");
  const state = {
    name: "design.pld",
    lineEnd: "\n",    // the line ends of the file opened, which a build keeps
    built: null,      // the last build's result
    vectors: null,    // the last vectors found: {text, table}, text the design they were found for
    pending: 0,
  };

  // --- Text and files -------------------------------------------------------

  // The design as the core gets it: the text area's lines with the line ends
  // of the file opened.
  function designText() {
    return state.lineEnd === "\n" ? design.value : design.value.replace(/\n/g, state.lineEnd);
  }

  function bytesText(bytes) {
    let text = "";
    for (let at = 0; at < bytes.length; at += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(at, at + 8192));
    }
    return text;
  }

  function show(name, text) {
    state.name = name;
    state.lineEnd = text.includes("\r\n") ? "\r\n" : "\n";
    $("design-name").textContent = name;
    design.value = text.replace(/\r\n/g, "\n");
    design.scrollTop = 0;
    schedule();
  }

  function openFile(file) {
    const reader = new FileReader();
    reader.onload = () => show(file.name, bytesText(new Uint8Array(reader.result)));
    reader.onerror = () => setStatus("Cannot read " + file.name + ": " + reader.error);
    reader.readAsArrayBuffer(file);
  }

  function stem() {
    const dot = state.name.lastIndexOf(".");
    return dot > 0 ? state.name.slice(0, dot) : state.name;
  }

  // Offers `text`, a string of characters 0-255, as a file to save.
  function download(text, name, type) {
    const bytes = Uint8Array.from(text, (c) => c.charCodeAt(0));
    const url = URL.createObjectURL(new Blob([bytes], {type}));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  function setStatus(text) {
    $("status").textContent = text;
  }

  // --- The gutter, the marked lines and the messages ------------------------

  function lineCount() {
    return design.value.split("\n").length;
  }

  // The line numbers, and a band behind each line that a message names.
  function drawLines(marked) {
    const count = lineCount();
    const gutter = $("gutter");
    const marks = $("marks");
    gutter.replaceChildren();
    marks.replaceChildren();
    for (let line = 1; line <= count; ++line) {
      const number = document.createElement("div");
      number.textContent = line;
      const band = document.createElement("div");
      const severity = marked.get(line);
      if (severity) {
        number.className = band.className = "marked " + severity;
        band.dataset.line = line;
      }
      gutter.appendChild(number);
      marks.appendChild(band);
    }
    followScroll();
  }

  function followScroll() {
    $("gutter").scrollTop = design.scrollTop;
    $("marks").style.transform = `translate(${-design.scrollLeft}px, ${-design.scrollTop}px)`;
  }

  // Puts the caret at a line and column of the design and brings it into view.
  function goTo(line, column) {
    const lines = design.value.split("\n");
    let offset = 0;
    for (let at = 0; at < line - 1 && at < lines.length; ++at) offset += lines[at].length + 1;
    offset += Math.max(column - 1, 0);
    design.focus();
    design.setSelectionRange(offset, offset);
    const height = parseFloat(getComputedStyle(design).lineHeight);
    design.scrollTop = Math.max(0, (line - 3) * height);
    followScroll();
  }

  const severityRank = {error: 3, warning: 2, note: 1};

  function drawDiagnostics(records) {
    const list = $("diagnostics");
    list.replaceChildren();
    const marked = new Map();
    for (const d of records) {
      const item = document.createElement("li");
      item.className = d.severity;
      const place = d.line > 0 ? `${d.file}:${d.line}${d.column > 0 ? ":" + d.column : ""}` : d.file;
      const own = d.line > 0 && d.file === state.core.designName(state.name);
      const head = document.createElement(own ? "button" : "span");
      head.className = "place";
      head.textContent = `${place}: ${d.severity}: ${d.text}`;
      if (head.tagName === "BUTTON") {
        head.type = "button";
        head.addEventListener("click", () => goTo(d.line, d.column));
        const old = marked.get(d.line);
        if (!old || severityRank[d.severity] > severityRank[old]) marked.set(d.line, d.severity);
      }
      item.appendChild(head);
      if (d.shown) {
        const shown = document.createElement("pre");
        shown.textContent = d.shown;
        item.appendChild(shown);
      }
      list.appendChild(item);
    }
    if (records.length === 0) {
      const item = document.createElement("li");
      item.className = "clean";
      item.textContent = "No messages: the fuse map is what the text says.";
      list.appendChild(item);
    }
    drawLines(marked);
  }

  // --- Results --------------------------------------------------------------

  function drawPicture(svg) {
    const picture = $("picture");
    const old = picture.querySelector("img");
    if (old) URL.revokeObjectURL(old.src);
    picture.replaceChildren();
    if (!svg) return;
    // The picture at its own size, a click away.
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([Uint8Array.from(svg, (c) => c.charCodeAt(0))],
                                            {type: "image/svg+xml"}));
    link.target = "_blank";
    link.title = "Open the picture at its full size";
    const image = document.createElement("img");
    image.alt = "The device's pins and fuses as this design programs them";
    image.src = link.href;
    link.appendChild(image);
    picture.appendChild(link);
  }

  // The table as the run shows it, each line that a mismatch names marked.
  function drawTable(sim, mismatches) {
    const view = $("table-view");
    view.replaceChildren();
    const lines = new Set(mismatches.map((d) => d.line));
    const rows = sim ? sim.view.split("\n") : [];
    if (rows.length && rows[rows.length - 1] === "") rows.pop();
    for (const row of rows) {
      const span = document.createElement("span");
      const fields = row.trim().split(/\s+/);
      const bad = /^\d+$/.test(fields[0]) && lines.has(Number(fields[1]));
      if (bad) span.className = "mismatch";
      span.textContent = row + "\n";
      view.appendChild(span);
    }
    const summary = $("table-summary");
    if (!sim) summary.textContent = "The table runs once the design compiles.";
    else if (rows.length === 0) summary.textContent = "No function table ran.";
    else if (mismatches.length === 0) summary.textContent = "Every level expected matches.";
    else summary.textContent = `${mismatches.length} level${mismatches.length === 1 ? "" : "s"} differ from the table's: marked below.`;
  }

  function sameRecord(a, b) {
    return a.file === b.file && a.line === b.line && a.column === b.column && a.severity === b.severity &&
           a.text === b.text;
  }

  // Builds the design and runs its table; every result drawn from these two.
  function rebuild() {
    state.pending = 0;
    const text = designText();
    const z = state.core;
    const started = performance.now();
    const built = z.build(text, state.name);
    const ok = built.jedec !== null;
    const summary = ok ? z.check(text, state.name).summary : "";
    const tableText = table.value;
    const sim = ok ? z.sim(text, tableText === "" ? "" : tableText, state.name) : null;
    const records = built.diagnostics.slice();
    for (const d of sim ? sim.diagnostics : []) {
      if (!records.some((r) => sameRecord(r, d))) records.push(d);
    }
    const mismatches = sim ? sim.diagnostics.filter((d) => /^vector \d+: /.test(d.text)) : [];
    state.built = built;
    drawDiagnostics(records);
    drawPicture(built.svg);
    drawTable(sim, mismatches);
    $("equations").textContent = built.equations;
    $("summary").textContent = summary;
    $("download-jedec").disabled = !ok;
    $("download-listing").disabled = !ok;
    $("download-svg").disabled = !ok;
    $("make-vectors").disabled = !ok;
    $("download-vectors").disabled = !ok;
    if (!state.vectors || state.vectors.text !== text) {
      $("vectors-report").textContent = "";
      $("vectors").textContent = "";
    }
    const errors = records.filter((d) => d.severity === "error").length;
    const warnings = records.filter((d) => d.severity === "warning").length;
    // The whole rebuild: build, check, table run and drawing.
    const took = performance.now() - started;
    setStatus(`${ok ? "Built, checked and simulated" : "Not built"} in ${took.toFixed(1)} ms: ` +
              `${errors} error${errors === 1 ? "" : "s"}, ${warnings} warning${warnings === 1 ? "" : "s"}.`);
    document.body.dataset.rebuildMs = took.toFixed(2);
    delete document.body.dataset.pending;
    document.body.dataset.builds = String(Number(document.body.dataset.builds || 0) + 1);
  }

  // One rebuild for the edits of a frame; the body's data-pending says that
  // one is due, for scripts that wait for the page to settle.
  function schedule() {
    if (!state.core || state.pending) return;
    state.pending = requestAnimationFrame(rebuild);
    document.body.dataset.pending = "yes";
  }

  // Finds the design's test vectors, unless those of its present text are
  // known, and then runs `then`.
  function findVectors(then) {
    const text = designText();
    if (state.vectors && state.vectors.text === text) {
      then();
      return;
    }
    setStatus("Finding test vectors…");
    // Let the status show before the search holds the page.
    setTimeout(() => {
      const found = state.core.vectors(text, state.name);
      state.vectors = found.table === null ? null : {text, table: found.table};
      $("vectors-report").textContent = found.report;
      $("vectors").textContent = found.table || "";
      setStatus(state.vectors ? "Test vectors found." : "No test vectors: the design does not build.");
      if (state.vectors) then();
    }, 0);
  }

  // --- Wiring ---------------------------------------------------------------

  function fillExamples() {
    const menu = $("examples");
    for (const example of globalThis.zedraxExamples || []) {
      const option = document.createElement("option");
      option.value = example.name;
      option.textContent = example.name;
      menu.appendChild(option);
    }
    menu.addEventListener("change", () => {
      const example = (globalThis.zedraxExamples || []).find((e) => e.name === menu.value);
      if (example) show(example.name, example.bytes);
    });
  }

  function wire() {
    design.addEventListener("input", schedule);
    design.addEventListener("scroll", followScroll);
    table.addEventListener("input", schedule);
    $("open").addEventListener("change", (e) => {
      if (e.target.files.length) openFile(e.target.files[0]);
      e.target.value = "";
    });
    const drop = $("drop");
    drop.addEventListener("dragover", (e) => {
      e.preventDefault();
      drop.classList.add("dropping");
    });
    drop.addEventListener("dragleave", () => drop.classList.remove("dropping"));
    drop.addEventListener("drop", (e) => {
      e.preventDefault();
      drop.classList.remove("dropping");
      if (e.dataTransfer.files.length) openFile(e.dataTransfer.files[0]);
    });
    $("download-jedec").addEventListener("click", () => download(state.built.jedec, stem() + ".jed", "text/plain"));
    $("download-listing").addEventListener("click",
                                           () => download(state.built.listing, stem() + ".lst", "text/plain"));
    $("download-svg").addEventListener("click", () => download(state.built.svg, stem() + ".svg", "image/svg+xml"));
    $("download-vectors").addEventListener("click", () => findVectors(() => {
      download(state.vectors.table, stem() + ".vec", "text/plain");
    }));
    $("make-vectors").addEventListener("click", () => findVectors(() => {
      $("vectors-part").open = true;
    }));
  }

  fillExamples();
  wire();
  window.zedrax.now.then((core) => {
    state.core = core;
    const first = (globalThis.zedraxExamples || [])[0];
    if (design.value === "" && first) {
      $("examples").value = first.name;
      show(first.name, first.bytes);
    } else {
      schedule();
    }
  }, (error) => setStatus("The assembler did not load: " + error +
                          (location.protocol === "file:"
                             ? ". Browsers load no WebAssembly from a file: serve this folder (python3 -m http.server) " +
                               "and open the page from there."
                             : "")));
})();
