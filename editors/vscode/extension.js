// The kovarn extension: starts kovarn-author lsp for the kovarn files of the workspace and
// tells it of game files changed outside the editor.
"use strict";
const vscode = require("vscode");
const { LanguageClient } = require("vscode-languageclient/node");

let client;

function activate(context) {
  const author = vscode.workspace.getConfiguration("kovarn").get("author") || "kovarn-author";
  client = new LanguageClient(
    "kovarn",
    "kovarn",
    { command: author, args: ["lsp"] },
    {
      documentSelector: [{ scheme: "file", language: "kovarn" }],
      synchronize: {
        fileEvents: vscode.workspace.createFileSystemWatcher(
          "**/{int.vor,act.vor,rooms/*.rm,gfx/*.gfx,gfx/*.txt}"),
      },
    });
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
