// Runs the Khronos glTF validator over every model file (".gr2") below a folder.
// usage: node validate_models.js <validator package folder> <data folder>
// Prints one line per file with errors and exits 1 when any file has an error.
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require(path.resolve(process.argv[2]));
const root = process.argv[3];

function walk(dir, out) {
    for (const e of fs.readdirSync(dir, {withFileTypes: true})) {
        const p = path.join(dir, e.name);
        if (e.isDirectory()) walk(p, out);
        else if (e.name.toLowerCase().endsWith('.gr2')) out.push(p);
    }
    return out;
}

(async () => {
    const files = walk(root, []);
    let bad = 0;
    for (const file of files) {
        const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
            uri: file,
            format: 'glb',
            maxIssues: 20,
            externalResourceFunction: (uri) => new Promise((resolve, reject) => {
                fs.readFile(path.join(path.dirname(file), decodeURIComponent(uri)), (err, data) => {
                    if (err) reject(err.toString()); else resolve(new Uint8Array(data));
                });
            }),
        });
        if (report.issues.numErrors > 0) {
            ++bad;
            const first = report.issues.messages.filter((m) => m.severity === 0).slice(0, 3)
                .map((m) => `${m.code} ${m.pointer || ''} ${m.message}`).join('; ');
            console.log(`${file}: ${report.issues.numErrors} errors: ${first}`);
        }
    }
    console.log(`validated ${files.length} model files, ${bad} with errors`);
    process.exit(bad ? 1 : 0);
})().catch((e) => { console.log(`validator failed: ${e}`); process.exit(2); });
