" Design files of zedrax40, zedrax84 and zedrax. Vim takes *.pld for CUPL, so
" a file is a zedrax design when its first line names one of the part types in
" columns 4-8 (57K09, 93K41); a new *.PLD file is one too.
autocmd BufNewFile *.PLD setfiletype zedrax
autocmd BufNewFile,BufRead *.PLD,*.pld
      \ if getline(1) =~# '^...\%(57K09\|93K41\)' | set filetype=zedrax | endif
