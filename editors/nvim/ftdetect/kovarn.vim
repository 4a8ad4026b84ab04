" kovarn's game files: the header, the action file and the rooms (plugin/kovarn.lua does the rest).
autocmd BufNewFile,BufRead int.vor,act.vor,*.rm setfiletype kovarn
