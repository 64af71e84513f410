// zedrax's commands on a design's text, run by the WebAssembly module
// (zedrax-core.js) on files of its own memory, with the arguments that the
// command line takes: the page and Node get the bytes the program gives.
// In a page this sets window.zedrax; in Node, require() gives {connect}.
"use strict";

(function (root) {
  // Texts here are strings of characters 0-255, one a byte; a character
  // above 255 (typed into the page) goes as its UTF-8 bytes.
  function bytesOf(text) {
    const bytes = [];
    for (const c of text) {
      const code = c.codePointAt(0);
      if (code < 256) bytes.push(code);
      else bytes.push(...new TextEncoder().encode(c));
    }
    return Uint8Array.from(bytes);
  }

  function textOf(bytes) {
    let text = "";
    for (let at = 0; at < bytes.length; at += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(at, at + 8192));
    }
    return text;
  }

  // The name the design goes by in the module's files and messages: the name
  // given, when it is one file's name in printable ASCII (the module's file
  // system takes names as UTF-8, its messages give bytes) that no command line
  // takes for an option and no output of the design would replace; else
  // design.pld.
  function designName(name) {
    const usable = typeof name === "string" && name.length <= 200 && /^(?![-.])[\x20-\x2e\x30-\x5b\x5d-\x7e]+$/.test(name);
    return usable && !/\.(jed|lst|svg|vec)$/i.test(name) && name !== "table.txt" ? name : "design.pld";
  }

  function stem(name) {
    const dot = name.lastIndexOf(".");
    return dot > 0 ? name.slice(0, dot) : name;
  }

  function connect(core) {
    const FS = core.FS;
    FS.mkdir("/work");
    FS.chdir("/work");

    function clear() {
      for (const name of FS.readdir("/work")) {
        if (name !== "." && name !== "..") FS.unlink("/work/" + name);
      }
    }

    function heapText(bytes, size) {
      return textOf(core.HEAPU8.subarray(bytes, bytes + size));
    }

    // Runs a command line on `files` ({name: text}); its status, standard
    // output and errors, their diagnostics, and the files `wanted` it wrote
    // (null for one it did not write).
    function run(args, files, wanted) {
      clear();
      for (const [name, text] of Object.entries(files)) FS.writeFile("/work/" + name, bytesOf(text));
      const argument = bytesOf(args.map((a) => a + "\n").join(""));
      const memory = core._malloc(argument.length + 1);
      core.HEAPU8.set(argument, memory);
      core.HEAPU8[memory + argument.length] = 0;
      const status = core._run_zedrax(memory);
      core._free(memory);
      const result = {
        status,
        output: heapText(core._run_output_bytes(), core._run_output_size()),
        errors: heapText(core._run_errors_bytes(), core._run_errors_size()),
        files: {},
      };
      // The messages as records: {file, line, column, length, severity, text, shown}.
      result.diagnostics = JSON.parse(heapText(core._run_diagnostics_bytes(), core._run_diagnostics_size()));
      for (const name of wanted || []) {
        result.files[name] = FS.analyzePath("/work/" + name).exists ? textOf(FS.readFile("/work/" + name)) : null;
      }
      clear();
      return result;
    }

    return {
      run,
      designName,
      // The standard JEDEC file, with the listing, the picture and the
      // equations of the same build.
      build(text, name) {
        const design = designName(name);
        const base = stem(design);
        const r = run(["build", "--listing", base + ".lst", "--svg", base + ".svg", "--equations", design],
                      {[design]: text}, [base + ".jed", base + ".lst", base + ".svg"]);
        return {status: r.status, jedec: r.files[base + ".jed"], listing: r.files[base + ".lst"],
                svg: r.files[base + ".svg"], equations: r.output, diagnostics: r.diagnostics, errors: r.errors};
      },
      check(text, name) {
        const design = designName(name);
        const r = run(["check", design], {[design]: text});
        return {status: r.status, summary: r.output, diagnostics: r.diagnostics, errors: r.errors};
      },
      // The function table (the design's own, or `table` when given) run on
      // the fuse map: the table with its levels filled in, and one mismatch
      // diagnostic per level that differs.
      sim(text, table, name) {
        const design = designName(name);
        const files = {[design]: text};
        const args = ["sim"];
        if (typeof table === "string" && table !== "") {
          files["table.txt"] = table;
          args.push("--vectors", "table.txt");
        }
        const view = run(args.concat([design]), files);
        const filled = run(args.concat(["--fill", "-q", design]), files);
        return {status: view.status, view: view.output, filled: filled.output, diagnostics: view.diagnostics,
                errors: view.errors};
      },
      vectors(text, name) {
        const design = designName(name);
        const table = stem(design) + ".vec";
        const r = run(["vectors", "-o", table, design], {[design]: text}, [table]);
        return {status: r.status, table: r.files[table], report: r.errors, diagnostics: r.diagnostics};
      },
      svg(text, name) {
        const design = designName(name);
        const base = stem(design);
        const r = run(["build", "-o", base + ".jed", "--svg", base + ".svg", design], {[design]: text},
                      [base + ".svg"]);
        return r.files[base + ".svg"];
      },
    };
  }

  if (typeof module === "object" && module.exports) {
    module.exports = {connect, designName};
    return;
  }
  // The page's promises: each call waits for the module.
  const connected = root.createZedraxCore().then(connect);
  const later = (method) => (...args) => connected.then((z) => z[method](...args));
  root.zedrax = {
    ready: connected.then(() => true),
    build: later("build"),
    check: later("check"),
    sim: later("sim"),
    vectors: later("vectors"),
    svg: later("svg"),
    run: later("run"),
    now: connected,  // resolves to the calls themselves, which answer at once
  };
})(typeof window !== "undefined" ? window : globalThis);
