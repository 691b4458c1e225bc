#!/usr/bin/env node
// Prints a Jet database as read by mdb-reader, in the canonical JSON dump form
// (../shared/design/jet-dump-format.md), so files our engine writes can be compared with
// tools/jetdump-compare. mdb-reader knows no indexes and no column properties: "indexes" is empty
// and every property null, so compare with --no-schema or look at rows and columns only.
//
//   node dump.js FILE.ovs [--tables A,B]
"use strict";

const fs = require("fs");
const path = require("path");

async function main() {
    const args = process.argv.slice(2);
    if (args.length < 1) {
        process.stderr.write("usage: dump.js FILE [--tables A,B]\n");
        process.exit(2);
    }
    const file = args[0];
    let only = null;
    const t = args.indexOf("--tables");
    if (t >= 0 && args[t + 1]) only = new Set(args[t + 1].split(","));

    const { default: MDBReader } = await import("mdb-reader");
    const reader = new MDBReader(fs.readFileSync(file));
    const names = reader.getTableNames().slice().sort();
    const tables = [];
    for (const name of names) {
        if (only && !only.has(name)) continue;
        const table = reader.getTable(name);
        const columns = table.getColumns();
        const rows = table.getData().map((row) => columns.map((c) => value(c.type, row[c.name])));
        tables.push({
            name,
            system: false,
            rowCount: rows.length,
            columns: columns.map((c) => ({
                name: c.name,
                type: TYPES[c.type] ? TYPES[c.type][0] : String(c.type).toUpperCase(),
                typeCode: TYPES[c.type] ? TYPES[c.type][1] : 0,
                length: c.type === "text" ? c.size / 2 : c.type === "memo" || c.type === "ole" ? 0 : c.size,
                autoNumber: Boolean(c.autoLong || c.autoUUID),
                properties: { AllowZeroLength: null, Required: null, DefaultValue: null },
            })),
            indexes: [],
            rows,
        });
    }
    process.stdout.write(JSON.stringify({ file: path.basename(file), format: "V2000", tables }, null, 1) + "\n");
}

// mdb-reader's type names -> dump type and the type byte of the table definition.
const TYPES = {
    boolean: ["BOOLEAN", 1], byte: ["BYTE", 2], integer: ["INT", 3], long: ["LONG", 4], currency: ["MONEY", 5],
    float: ["FLOAT", 6], double: ["DOUBLE", 7], datetime: ["SHORT_DATE_TIME", 8], binary: ["BINARY", 9],
    text: ["TEXT", 10], ole: ["OLE", 11], memo: ["MEMO", 12], repid: ["GUID", 15], numeric: ["NUMERIC", 16],
};

function pad(n, width) {
    return String(n).padStart(width, "0");
}

function value(type, v) {
    if (v === null || v === undefined) return null;
    switch (type) {
        case "float":
        case "double":
            if (Number.isNaN(v)) return "NaN";
            if (v === Infinity) return "Infinity";
            if (v === -Infinity) return "-Infinity";
            return v;
        case "datetime": {
            const d = v instanceof Date ? v : new Date(v);
            let s = `${pad(d.getUTCFullYear(), 4)}-${pad(d.getUTCMonth() + 1, 2)}-${pad(d.getUTCDate(), 2)}` +
                `T${pad(d.getUTCHours(), 2)}:${pad(d.getUTCMinutes(), 2)}:${pad(d.getUTCSeconds(), 2)}`;
            if (d.getUTCMilliseconds() !== 0) s += "." + pad(d.getUTCMilliseconds(), 3);
            return s;
        }
        case "binary":
        case "ole":
            return Buffer.from(v).toString("hex");
        case "repid": {
            const g = String(v).toUpperCase();
            return g.startsWith("{") ? g : "{" + g + "}";
        }
        case "currency":
        case "numeric":
            return String(v);
        case "bigint":
            return Number(v);
        default:
            return typeof v === "bigint" ? Number(v) : v;
    }
}

main().catch((e) => {
    process.stderr.write(String(e && e.stack ? e.stack : e) + "\n");
    process.exit(1);
});
