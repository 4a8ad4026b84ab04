// The TextMate grammar on the sample game's files, tokenized by vscode-textmate with
// vscode-oniguruma as VS Code does: comments, markers, sections, labels, statements (every
// keyword of the interpreter's table), directives, timer lines and description text each get
// their scope, and no description text is taken for a statement.
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const require = createRequire(import.meta.url);
const textmate = require("vscode-textmate");
const oniguruma = require("vscode-oniguruma");

const here = dirname(fileURLToPath(import.meta.url));
const source = process.env.KOVARN_SOURCE_DIR || join(here, "..", "..", "..");
const game = join(source, "games", "lighthouse");

async function loadGrammar() {
  const wasm = readFileSync(require.resolve("vscode-oniguruma/release/onig.wasm"));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async () =>
      textmate.parseRawGrammar(
        readFileSync(join(here, "..", "syntaxes", "kovarn.tmLanguage.json"), "utf8"),
        "kovarn.tmLanguage.json"),
  });
  return registry.loadGrammar("source.kovarn");
}

// Each line with the scopes of each of its characters.
function tokenize(grammar, text) {
  let stack = textmate.INITIAL;
  return text.split(/\r\n|\r|\n/).map((line) => {
    const result = grammar.tokenizeLine(line, stack);
    stack = result.ruleStack;
    const scopes = [];
    for (const token of result.tokens) {
      for (let i = token.startIndex; i < Math.min(token.endIndex, line.length); ++i) {
        scopes[i] = token.scopes.join(" ");
      }
    }
    return { line, scopes };
  });
}

// The statement keywords and directives as the interpreter lists them.
function interpreterKeywords() {
  const header = readFileSync(join(source, "src", "interpreter", "script_format.h"), "utf8");
  const forms = header.slice(header.indexOf("statement_forms[]"));
  const statements = [...forms.slice(0, forms.indexOf("};")).matchAll(/\{"([A-Z]+)",/g)].map(
    (m) => m[1]);
  const directiveList = header.slice(header.indexOf("directive_forms[]"));
  const directives = [
    ...directiveList.slice(0, directiveList.indexOf("};")).matchAll(/\{"(%[A-Z])",/g),
  ].map((m) => m[1]);
  return { statements, directives };
}

function gameFiles() {
  const rooms = readdirSync(join(game, "rooms")).filter((name) => name.endsWith(".rm"));
  return ["int.vor", "act.vor", ...rooms.map((name) => join("rooms", name))];
}

const grammar = await loadGrammar();
const { statements, directives } = interpreterKeywords();

test("the interpreter's keywords are all in the table read", () => {
  assert.ok(statements.includes("GOTO") && statements.includes("LOADDRAW"), statements.join());
  assert.ok(directives.includes("%P") && directives.includes("%D"), directives.join());
});

test("every statement keyword is highlighted, in either case, at the start of a block line", () => {
  for (const keyword of statements) {
    for (const written of [keyword, keyword.toLowerCase()]) {
      const [, line] = tokenize(grammar, `@LOOK\r\n${written} 05 x`);
      assert.match(line.scopes[0], /keyword\.other\.statement/, written);
      assert.match(line.scopes[keyword.length - 1], /keyword\.other\.statement/, written);
    }
  }
});

test("every directive is highlighted in a description", () => {
  for (const directive of directives) {
    const lines = tokenize(grammar, `[KOVARN ROOM]\r\nA room\r\n&DESC\r\n${directive} 05 x\r\n%H`);
    assert.match(lines[3].scopes[0], /keyword\.control\.directive/, directive);
    assert.match(lines[4].scopes[0], /entity\.name\.section/);
  }
});

test("the sample game's files: each kind of line has its scope", () => {
  const seen = new Set();
  for (const file of gameFiles()) {
    const lines = tokenize(grammar, readFileSync(join(game, file), "latin1"));
    let part = file.startsWith("rooms") ? "top" : file === "act.vor" ? "blocks" : "header";
    for (const { line, scopes } of lines) {
      const where = `${file}: ${line}`;
      const first = scopes[0] || "";
      if (line.startsWith("#")) {
        assert.match(first, /comment\.line/, where);
        seen.add("comment");
        continue;
      }
      if (line === "") continue;
      if (line === "&DESC" && part === "top") {
        part = "description";
        assert.match(first, /entity\.name\.section/, where);
        continue;
      }
      if (part === "description") {
        if (line === "%H") {
          part = "blocks";
          assert.match(first, /entity\.name\.section/, where);
        } else if (directives.includes(line.slice(0, 2))) {
          assert.match(first, /keyword\.control\.directive/, where);
          seen.add("directive");
          if (line.startsWith("%T")) assert.match(scopes[3], /constant\.numeric/, where);
        } else {
          assert.doesNotMatch(scopes.join(), /keyword/, where);
          assert.match(first, /string\.unquoted\.description/, where);
          seen.add("text");
        }
        continue;
      }
      if (part !== "blocks") {
        assert.doesNotMatch(scopes.join(), /keyword\.other|entity\.name\.function/, where);
        continue;
      }
      const keyword = statements.find((k) => line.toUpperCase().startsWith(k));
      if (/^\[(ACTION|TIMER)\]$/.test(line)) {
        assert.match(first, /entity\.name\.section/, where);
        seen.add("section");
      } else if (line === "END") {
        assert.match(first, /keyword\.control\.end/, where);
      } else if (line.startsWith("@") || line.startsWith("&")) {
        assert.match(first, /entity\.name\.function/, where);
        seen.add("label");
      } else if (keyword) {
        assert.match(first, /keyword\.other\.statement/, where);
        assert.match(scopes[keyword.length - 1], /keyword\.other\.statement/, where);
        seen.add("statement");
        if (keyword === "TIMER") {
          assert.match(scopes[6], /constant\.numeric/, where);
          assert.match(scopes[9], /variable\.other\.timer/, where);
          seen.add("timer");
        }
      }
    }
  }
  assert.deepEqual([...seen].sort(), ["comment", "directive", "label", "section", "statement",
    "text", "timer"]);
});
