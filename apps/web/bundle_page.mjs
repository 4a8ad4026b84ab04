// Makes the page's ES modules (apps/web/page) into the one classic script kovarn-page.js that
// the page, the editor's page and a single-file page load: the modules in the order their
// imports need, in one function scope, without their import declarations and export keywords.
// The modules keep to what this takes as it is and checks: named imports from relative files
// ("import {a, b} from './x.js'", no renaming), exported declarations ("export function ...",
// "export const ..."), and top-level names that no two modules share.
//   node bundle_page.mjs ENTRY.js OUT.js
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';

// acorn: Debian's node-acorn (which emscripten's own tools use), or one node finds itself.
const require = createRequire(import.meta.url);
function loadAcorn() {
  for (const name of ['acorn', '/usr/share/nodejs/acorn', '/usr/lib/nodejs/acorn']) {
    try {
      return require(name);
    } catch (e) {
      // the next place
    }
  }
  console.error('bundle_page.mjs: no acorn (Debian package node-acorn)');
  process.exit(1);
}
const acorn = loadAcorn();

const [entry, out] = process.argv.slice(2);
if (!entry || !out) {
  console.error('usage: node bundle_page.mjs ENTRY.js OUT.js');
  process.exit(2);
}

function fail(file, node, message) {
  const where = node ? acorn.getLineInfo(fs.readFileSync(file, 'utf8'), node.start) : null;
  console.error(file + (where ? ':' + where.line : '') + ': ' + message);
  process.exit(1);
}

function declaredNames(node) {
  if (node.type === 'FunctionDeclaration' || node.type === 'ClassDeclaration') return [node.id.name];
  if (node.type !== 'VariableDeclaration') return [];
  const names = [];
  const collect = (pattern) => {
    if (pattern.type === 'Identifier') names.push(pattern.name);
    else if (pattern.type === 'ObjectPattern') {
      for (const p of pattern.properties) collect(p.type === 'RestElement' ? p.argument : p.value);
    } else if (pattern.type === 'ArrayPattern') {
      for (const p of pattern.elements) if (p) collect(p);
    } else if (pattern.type === 'RestElement') collect(pattern.argument);
    else if (pattern.type === 'AssignmentPattern') collect(pattern.left);
  };
  for (const declarator of node.declarations) collect(declarator.id);
  return names;
}

const modules = new Map();  // file -> {text, imports: [{from, names, node}], exports: Set}
const order = [];

function read(file) {
  if (modules.has(file)) return;  // read already, or on its way (a cycle)
  const source = fs.readFileSync(file, 'utf8');
  const ast = acorn.parse(source, {ecmaVersion: 'latest', sourceType: 'module'});
  const module = {text: '', imports: [], exports: new Set(), names: []};
  modules.set(file, module);
  const cuts = [];
  for (const node of ast.body) {
    if (node.type === 'ImportDeclaration') {
      const from = node.source.value;
      if (!from.startsWith('./') || !from.endsWith('.js')) fail(file, node, 'import from ' + from);
      const names = node.specifiers.map((specifier) => {
        if (specifier.type !== 'ImportSpecifier' ||
            specifier.imported.name !== specifier.local.name) {
          fail(file, node, 'only named imports without renaming');
        }
        return specifier.local.name;
      });
      module.imports.push({from: path.join(path.dirname(file), from), names, node});
      cuts.push([node.start, node.end]);
    } else if (node.type === 'ExportNamedDeclaration') {
      if (!node.declaration) fail(file, node, 'only exported declarations');
      for (const name of declaredNames(node.declaration)) module.exports.add(name);
      module.names.push(...declaredNames(node.declaration));
      cuts.push([node.start, node.declaration.start]);
    } else if (node.type === 'ExportDefaultDeclaration' || node.type === 'ExportAllDeclaration') {
      fail(file, node, 'only exported declarations');
    } else {
      module.names.push(...declaredNames(node));
    }
  }
  let text = '';
  let at = 0;
  for (const [start, end] of cuts) {
    text += source.slice(at, start);
    at = end;
  }
  module.text = text + source.slice(at);
  for (const imported of module.imports) read(imported.from);
  order.push(file);
}

read(path.resolve(entry));

const owner = new Map();
for (const file of order) {
  const module = modules.get(file);
  for (const imported of module.imports) {
    for (const name of imported.names) {
      if (!modules.get(imported.from).exports.has(name)) {
        fail(file, imported.node, path.basename(imported.from) + ' exports no ' + name);
      }
    }
  }
  for (const name of module.names) {
    if (owner.has(name)) fail(file, null, name + ' is declared in ' + owner.get(name) + ' too');
    owner.set(name, path.basename(file));
  }
}

let bundle = '// Made by bundle_page.mjs from the modules in apps/web/page: edit those.\n' +
             '(function () {\n\'use strict\';\n';
for (const file of order) {
  bundle += '\n// ---- ' + path.basename(file) + '\n' + modules.get(file).text.trim() + '\n';
}
bundle += '})();\n';
fs.writeFileSync(out + '.new', bundle);
fs.renameSync(out + '.new', out);
