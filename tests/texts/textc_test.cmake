# textc on small sources and catalogues: the template's rooms, and each fault it must refuse.
#   cmake -DTEXTC=path/to/textc -DWORK=dir -P textc_test.cmake
cmake_minimum_required(VERSION 3.25)
set(problems "")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

file(WRITE ${WORK}/game.cpp [=[
void Show() {
    BottomMessage("Hei maailma"_tr);
    WriteText(2, 2, "Raha: "_tr + Number() + " mk"_tr);
    // room: 30
    WriteText(2, 3, "Maine: "_tr + Number());
    SellerSays("Päivää"_tr);
    char c = '"'; // not a text
}
constexpr char Title[] = "Otsikko"; // text: the title
]=])
execute_process(COMMAND ${TEXTC} template -o ${WORK}/t.pot --root ${WORK} ${WORK}/game.cpp RESULT_VARIABLE status)
file(READ ${WORK}/t.pot pot)
if(NOT status EQUAL 0)
  string(APPEND problems "  template: exit ${status}\n")
endif()
foreach(expected "#. room: 80\n#: game.cpp:2\nmsgid \"Hei maailma\"" "#: game.cpp:3\nmsgid \"Raha: \""
                 "#: game.cpp:3\nmsgid \" mk\"" "#. room: 30\n#: game.cpp:5\nmsgid \"Maine: \""
                 "#. room: 73\n#: game.cpp:6\nmsgid \"Päivää\"" "#: game.cpp:9\nmsgid \"Otsikko\"")
  string(FIND "${pot}" "${expected}" at)
  if(at LESS 0)
    string(APPEND problems "  the template lacks: ${expected}\n")
  endif()
endforeach()

# Each catalogue: its entries after the header, the command, the exit status wanted, and a part
# of what it must say.
set(header "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n")
set(all "msgid \"Hei maailma\"\nmsgstr \"Hello world\"\n\nmsgid \"Raha: \"\nmsgstr \"Cash: \"\n\nmsgid \" mk\"\nmsgstr \" mk\"\n\nmsgid \"Maine: \"\nmsgstr \"Fame: \"\n\nmsgid \"Päivää\"\nmsgstr \"Hello\"\n\nmsgid \"Otsikko\"\nmsgstr \"Title\"\n")
function(expect name command wanted said entries)
  file(WRITE ${WORK}/${name}/en.po "${header}\n${entries}")
  execute_process(COMMAND ${TEXTC} ${command} ${WORK}/t.pot ${WORK}/${name}/en.po RESULT_VARIABLE status
                  ERROR_VARIABLE err)
  if(NOT status EQUAL wanted)
    set(problems "${problems}  ${name}: exit ${status}, not ${wanted}: ${err}\n" PARENT_SCOPE)
  elseif(NOT err MATCHES "${said}")
    set(problems "${problems}  ${name}: says '${err}', not '${said}'\n" PARENT_SCOPE)
  endif()
endfunction()
set(tables tables -o ${WORK}/out.h)
expect(complete "${tables}" 0 "^$" "${all}")
expect(complete_checked check 0 "^$" "${all}")
string(REPLACE "\"Cash: \"" "\"Money: \"" wide "${all}")
expect(wider_than_the_original "${tables}" 1 "is 7 columns wide; its place \\(game.cpp:3\\) has room for 6" "${wide}")
string(REPLACE "\"Hello world\"" "\"Hello, wide world of the whole row, and then some more of it ......\"" row "${all}")
expect(a_row_fits_a_row "${tables}" 0 "^$" "${row}")
string(REPLACE "\"Hello\"" "\"Hello there, the seller's row is seventy-three columns wide: no more, no less!\"" seller "${all}")
expect(the_seller_has_less "${tables}" 1 "has room for 73" "${seller}")
string(REPLACE "\"Title\"" "\"Tit€e\"" euro "${all}")
expect(no_code_page_437_form "${tables}" 1 "U\\+20AC has no code page 437 form" "${euro}")
string(REPLACE "msgstr \"Title\"" "msgstr \"\"" missing "${all}")
expect(untranslated "check" 1 "\"Otsikko\" has no translation" "${missing}")
string(REPLACE "msgid \"Otsikko\"\nmsgstr \"Title\"\n" "" absent "${all}")
expect(absent "check" 1 "\"Otsikko\" \\(game.cpp:9\\) is missing" "${absent}")
expect(stale "check" 1 "\"Vanha\" is no longer a text of the game" "${all}\nmsgid \"Vanha\"\nmsgstr \"Old\"\n")
string(REPLACE "msgid \"Otsikko\"" "#, fuzzy\nmsgid \"Otsikko\"" fuzzy "${all}")
expect(fuzzy "check" 1 "\"Otsikko\" is marked fuzzy" "${fuzzy}")

if(EXISTS ${WORK}/complete)
  execute_process(COMMAND ${TEXTC} tables -o ${WORK}/out.h ${WORK}/t.pot ${WORK}/complete/en.po)
  file(READ ${WORK}/out.h tables_text)
  if(NOT tables_text MATCHES "\"Hello world\"_cp")
    string(APPEND problems "  the tables lack the translation as a _cp literal\n")
  endif()
endif()
if(problems)
  message(FATAL_ERROR "textc:\n${problems}")
endif()
