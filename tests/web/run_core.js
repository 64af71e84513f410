// Runs zedrax command lines on the WebAssembly module of a built page, for
// the tests: node run_core.js WEB_DIR JOBS.json prints, as JSON, each job's
// exit status, standard output and errors and the files it asked for. A job
// is {files: {name: text}, args: [...], wanted: [names]}; texts are strings
// of characters 0-255, one a byte.
"use strict";
const fs = require("fs");
const path = require("path");

const [webDir, jobsFile] = process.argv.slice(2);
const createZedraxCore = require(path.resolve(webDir, "zedrax-core.js"));
const {connect} = require(path.resolve(webDir, "zedrax.js"));
const jobs = JSON.parse(fs.readFileSync(jobsFile, "latin1"));
// Node's fetch takes no file paths: the module's bytes are handed over.
createZedraxCore({wasmBinary: fs.readFileSync(path.resolve(webDir, "zedrax-core.wasm"))}).then((core) => {
  const zedrax = connect(core);
  const results = jobs.map((job) => {
    const r = zedrax.run(job.args, job.files, job.wanted);
    return {status: r.status, output: r.output, errors: r.errors, files: r.files, diagnostics: r.diagnostics};
  });
  process.stdout.write(JSON.stringify(results));
});
