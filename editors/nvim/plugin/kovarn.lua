-- kovarn for Neovim 0.7 or later. A kovarn game's files (int.vor, act.vor and the rooms' *.rm)
-- are read and written in code page 437 with CR LF line ends, have the file type kovarn (from
-- ftdetect/kovarn.vim), and
-- are served by kovarn-author lsp, one server for each game folder. Put this folder on the
-- runtime path:  vim.opt.runtimepath:append("/usr/share/kovarn/nvim")
-- g:kovarn_author names the program when it is not kovarn-author on the PATH.
local patterns = { "int.vor", "act.vor", "*.rm" }
local group = vim.api.nvim_create_augroup("kovarn", { clear = true })

-- Code page 437 for these files only: the encodings tried are put back once one is read.
local encodings
vim.api.nvim_create_autocmd("BufReadPre", {
  group = group,
  pattern = patterns,
  callback = function()
    encodings = vim.o.fileencodings
    vim.o.fileencodings = "cp437"
  end,
})
vim.api.nvim_create_autocmd("BufReadPost", {
  group = group,
  pattern = patterns,
  callback = function()
    if encodings then
      vim.o.fileencodings = encodings
      encodings = nil
    end
  end,
})
vim.api.nvim_create_autocmd("BufNewFile", {
  group = group,
  pattern = patterns,
  callback = function(args)
    vim.bo[args.buf].fileencoding = "cp437"
    vim.bo[args.buf].fileformat = "dos"
  end,
})

-- The game folder of a file: the folder of int.vor and act.vor, above rooms/, gfx/ and tests/.
local function game_folder(file)
  local folder = vim.fn.fnamemodify(file, ":p:h")
  local name = vim.fn.fnamemodify(folder, ":t")
  if name == "rooms" or name == "gfx" or name == "tests" then
    folder = vim.fn.fnamemodify(folder, ":h")
  end
  return folder
end

local servers = {}
vim.api.nvim_create_autocmd("FileType", {
  group = group,
  pattern = "kovarn",
  callback = function(args)
    local folder = game_folder(vim.api.nvim_buf_get_name(args.buf))
    local id = servers[folder]
    if not id or not vim.lsp.get_client_by_id(id) then
      id = vim.lsp.start_client({
        name = "kovarn",
        cmd = { vim.g.kovarn_author or "kovarn-author", "lsp" },
        root_dir = folder,
        workspace_folders = { { uri = vim.uri_from_fname(folder), name = folder } },
      })
      servers[folder] = id
    end
    if id then
      vim.lsp.buf_attach_client(args.buf, id)
      vim.bo[args.buf].omnifunc = "v:lua.vim.lsp.omnifunc"
    end
  end,
})
