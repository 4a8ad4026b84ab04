-- Driven by neovim_test.py in Debian's nvim --headless: the kovarn plugin's client on a room of
-- the sample game. Each step waits for the server through the editor's own LSP client; the
-- outcome is written to the file named by $KOVARN_NVIM_RESULT, "ok" or what failed.
local result = os.getenv("KOVARN_NVIM_RESULT")

local function finish(text)
  local file = io.open(result, "w")
  file:write(text)
  file:close()
  vim.cmd(text == "ok" and "qa!" or "cq!")
end

local function expect(condition, what)
  if not condition then finish("failed: " .. what) end
end

local function wait(what, test)
  expect(vim.wait(20000, test, 20), what)
end

local function line_of(start)
  for i, line in ipairs(vim.api.nvim_buf_get_lines(0, 0, -1, false)) do
    if line:sub(1, #start) == start then return i end
  end
  finish("failed: no line " .. start)
end

local ok, failure = pcall(function()
  expect(vim.bo.filetype == "kovarn", "the file type is " .. vim.bo.filetype)
  expect(vim.bo.fileencoding == "cp437", "the encoding is " .. vim.bo.fileencoding)
  expect(vim.bo.fileformat == "dos", "the line ends are " .. vim.bo.fileformat)
  wait("the server attached", function() return #vim.lsp.buf_get_clients(0) == 1 end)

  -- Diagnostics follow an edit.
  local tower = line_of("GOTO tower")
  vim.api.nvim_buf_set_lines(0, tower - 1, tower, false, { "GOTO towr" })
  wait("a diagnostic for GOTO towr", function()
    for _, d in ipairs(vim.diagnostic.get(0)) do
      if d.message:find("towr", 1, true) and d.lnum == tower - 1 then return true end
    end
  end)
  vim.api.nvim_buf_set_lines(0, tower - 1, tower, false, { "GOTO tower" })
  wait("the diagnostic cleared", function() return #vim.diagnostic.get(0) == 0 end)

  -- Completion after GOTO.
  vim.api.nvim_buf_set_lines(0, tower, tower, false, { "GOTO " })
  local answers = vim.lsp.buf_request_sync(0, "textDocument/completion", {
    textDocument = vim.lsp.util.make_text_document_params(),
    position = { line = tower, character = 5 },
  }, 20000)
  local labels = {}
  for _, answer in pairs(answers or {}) do
    for _, item in ipairs(answer.result or {}) do labels[item.label] = true end
  end
  expect(labels.cellar and labels.lantern, "completion after GOTO offers the rooms")
  vim.api.nvim_buf_set_lines(0, tower, tower + 1, false, {})

  -- Go to definition from GOTO cottage to the room's file.
  local cottage = line_of("GOTO cottage")
  local yard = vim.api.nvim_get_current_buf()
  vim.api.nvim_win_set_cursor(0, { cottage, 6 })
  vim.lsp.buf.definition()
  wait("definition opened rooms/cottage.rm", function()
    return vim.api.nvim_buf_get_name(0):match("rooms/cottage%.rm$") ~= nil
  end)
  expect(vim.bo.fileencoding == "cp437", "the room opened by definition is read as cp437")
  vim.api.nvim_set_current_buf(yard)

  -- Rename the room: every GOTO, the header, and the file itself.
  vim.api.nvim_win_set_cursor(0, { cottage, 6 })
  vim.lsp.buf.rename("keepers_cottage")
  wait("the rename reached the buffer", function()
    return vim.api.nvim_buf_get_lines(0, cottage - 1, cottage, false)[1] == "GOTO keepers_cottage"
  end)
  wait("the room's file was renamed", function()
    return vim.fn.filereadable(vim.fn.fnamemodify(vim.api.nvim_buf_get_name(0), ":h") ..
      "/keepers_cottage.rm") == 1
  end)
  vim.cmd("silent wall")
end)
if not ok then finish("failed: " .. tostring(failure)) end
finish("ok")
