" Vim syntax file
" Language:    zedrax design files for the VQL logic devices (*.PLD)
" Maintainer:  Zedrax developers <zedrax@zedrax.org>
" License:     MIT
"
" A design is read from the top: four header lines, the pin list, the
" equations, then optionally a FUNCTION TABLE and a DESCRIPTION section.

if exists("b:current_syntax")
  finish
endif

syn case match
" Which section a line belongs to depends on every line before it, and
" designs are small.
syn sync fromstart

" Text that the compiler never reads: past column 80 of the first line and
" past column 79 of every other line of the header, the pin list and the
" equations. (The function table is read whole.)
syn match zedraxLost /\%1l\%>80c.*/
syn match zedraxLost /\%>1l\%>79c.*/

" Comments run from ";" to the end of the line, except in the header.
syn match zedraxComment /\%>4l;.*/

" Names, and the "/" in front of one that inverts it (below).
syn match zedraxName #[^ \t;()*+=:/][^ \t;()*+=:]*# contains=zedraxLost

" The pin list: every name after the header up to the line of the first
" equation or heading.
syn region zedraxPinList start=/\%5l/ end=/^\ze\%([^;]*=\|DESCRIPTION\|FUNCTION.T.B.E\)/
      \ contains=zedraxPin,zedraxActiveLow,zedraxComment,zedraxLost
syn match zedraxPin #[^ \t;()*+=:/][^ \t;()*+=:]*# contained contains=zedraxLost
syn match zedraxActiveLow #/\ze[^ \t;()*+=:/]# contained

" Equations: OUTPUT = TERM + TERM (combinatorial), OUTPUT := ... (registered).
syn match zedraxOutput #[^ \t;()*+=:/][^ \t;()*+=:]*\ze\s*\%(:\s*\)\==# contains=zedraxLost
syn match zedraxAnd /\*/
syn match zedraxOr /+/
syn match zedraxOr /:\s*+\s*:/
syn match zedraxNot #/#
syn match zedraxCombinatorial /=/
syn match zedraxRegistered /:\s*=/
" Terms cannot be grouped: a "(" or ")" is an error outside an enable clause.
syn match zedraxStrayParen /[()]/
" An enable clause: a word (IF by custom), then a product term in
" parentheses, in front of the output on the line of its "=".
syn match zedraxEnableWord #^\s*\zs[^ \t;()*+=:/]\+\ze\s*(# nextgroup=zedraxEnableClause skipwhite
syn region zedraxEnableClause matchgroup=zedraxParen start=/(/ end=/)/ end=/$/ contained oneline
      \ contains=zedraxName,zedraxAnd,zedraxOr,zedraxNot,zedraxComment,zedraxLost

" Headings in column 1 and capitals. The heading that comes first ends the
" equations; a lower-case one is read as names, and is an error.
syn match zedraxHeadingCase /^\c\%(description\|function table\)\>/
syn region zedraxDescription matchgroup=zedraxHeading start=/^DESCRIPTION.*/ end=/\%$/
      \ contains=zedraxFunctionTable,zedraxComment
" The function table: a line of pin names, an optional line of dashes, then
" one vector a line: L or 0 low, H or 1 high, X unknown, C a clock pulse.
syn region zedraxFunctionTable matchgroup=zedraxHeading start=/^FUNCTION.T.B.E.*/ end=/^\zeDESCRIPTION/ keepend
      \ contains=zedraxTableVectors,zedraxComment
syn region zedraxTableVectors matchgroup=zedraxTableNames start=/^\s*[^ \t;][^;]*/ end=/\%$/ contained
      \ contains=zedraxLevel,zedraxClock,zedraxDashes,zedraxComment
syn match zedraxDashes /^[- \t]*-[- \t]*$/ contained
syn match zedraxLevel /[LH01X]/ contained
syn match zedraxClock /C/ contained

" The header, defined last so that it wins over a name at its first column.
" Line 1: the family word in columns 1-3, the part type in
" columns 4-8, the title; "SEC" in the title requests the security fuse.
" Lines 2-4: free text.
syn match zedraxFamily /\%1l\%1c.\{1,3}/ nextgroup=zedraxPartType,zedraxUnknownPartType
syn match zedraxUnknownPartType /\%1l\%4c.\{1,5}/ contained nextgroup=zedraxTitle
syn match zedraxPartType /\%1l\%4c\%(57K09\|93K41\)/ contained nextgroup=zedraxTitle
syn match zedraxTitle /.*/ contained contains=zedraxSecurity,zedraxLost
syn match zedraxSecurity /\%<79cSEC/ contained
syn match zedraxHeaderText /\%>1l\%<5l.*/ contains=zedraxLost

hi def link zedraxLost            Error
hi def link zedraxComment         Comment
hi def link zedraxFamily          Type
hi def link zedraxPartType        Constant
hi def link zedraxUnknownPartType Error
hi def link zedraxTitle           Title
hi def link zedraxSecurity        Special
hi def link zedraxHeaderText      String
hi def link zedraxPin             Identifier
hi def link zedraxActiveLow       Operator
hi def link zedraxOutput          Function
hi def link zedraxAnd             Operator
hi def link zedraxOr              Operator
hi def link zedraxNot             Operator
hi def link zedraxCombinatorial   Statement
hi def link zedraxRegistered      Statement
hi def link zedraxStrayParen      Error
hi def link zedraxEnableWord      Keyword
hi def link zedraxParen           Delimiter
hi def link zedraxHeadingCase     Error
hi def link zedraxHeading         PreProc
hi def link zedraxDescription     Comment
hi def link zedraxTableNames      Identifier
hi def link zedraxDashes          Delimiter
hi def link zedraxLevel           Number
hi def link zedraxClock           Special

let b:current_syntax = "zedrax"
