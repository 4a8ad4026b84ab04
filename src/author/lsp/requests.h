// The language server's answers to the editor's questions about a game, each a function of the
// workspace and the request's parameters giving the result's JSON: go to definition, references,
// rename, completion, hover, symbols, folding and code actions. A request that cannot be
// answered as asked throws RequestError, which the server sends back as the error.
#pragma once

#include <stdexcept>
#include <string>

#include "author/lsp/workspace.h"

namespace kovarn::author::lsp {

// JSON-RPC and protocol error codes.
enum ErrorCode : int {
  parse_error = -32700,
  invalid_request = -32600,
  method_not_found = -32601,
  invalid_params = -32602,
  internal_error = -32603,
  server_not_initialized = -32002,
  request_failed = -32803,
  request_cancelled = -32800,
};

struct RequestError : std::runtime_error {
  RequestError(int error_code, const std::string& message)
      : std::runtime_error(message), code(error_code) {}
  int code;
};

json definition(Workspace& workspace, const json& params);
json references(Workspace& workspace, const json& params);
json prepare_rename(Workspace& workspace, const json& params);
json rename_edit(Workspace& workspace, const json& params);
json completion(Workspace& workspace, const json& params);
json hover(Workspace& workspace, const json& params);
json document_symbols(Workspace& workspace, const json& params);
json workspace_symbols(Workspace& workspace, const json& params);
json folding_ranges(Workspace& workspace, const json& params);
json code_actions(Workspace& workspace, const json& params);

}  // namespace kovarn::author::lsp
