# Checks the folder layering of the product: a folder includes headers only from its own folder
# and from the folders below it, never from tests/ or bench/, and no file of the project names a
# path outside it (a user's clone has nothing beside it).
#   cmake -DROOT=<source dir> -P check_layers.cmake
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source dir> -P check_layers.cmake")
endif()

# Bottom to top. The endgame tables sit on the core alone and the online client on the problem
# record, so the registers and the search may call them. The programs share one rank. Inside a
# folder the subfolders share the folder's rank where their modules call each other both ways.
# Above the thread drivers the engine's folders are ranked by who reads whom: the position tests
# of the heuristics (the king-zone pressure, the checking-move, safe-promotion, forcing-move and
# trap tests, Black's mobility and escapes) sit below everything that asks them; the heuristics
# (detection, sea snake, relaxation, probes) below the node check, which applies their patterns;
# the node check below the ordering, whose scorers and trial run it. The forced-mate candidate
# lists and the level spawners read none of these three and neither reads the other: they share a
# rank above the ordering and below the level searches and the worker loops, which read them and
# the ordering (and again not each other).
set(_folders platform core tables problem online registers/temporary engine/state engine/search engine/threads
             engine/heuristics/positions engine/heuristics engine/nodecheck engine/ordering
             engine/forcedmate engine/spawn engine/levelmate engine/workers solving ui tools)
set(_ranks   0 10 20 30 40 50 55 60 70 75 80 82 84 86 86 88 88 90 100 100)

function(_rank_of path out)
  set(_best -1)
  set(_bestlen 0)
  list(LENGTH _folders _n)
  math(EXPR _last "${_n} - 1")
  foreach(i RANGE ${_last})
    list(GET _folders ${i} _f)
    string(LENGTH "${_f}/" _len)
    string(SUBSTRING "${path}" 0 ${_len} _head)
    if(_head STREQUAL "${_f}/" AND _len GREATER _bestlen)
      list(GET _ranks ${i} _best)
      set(_bestlen ${_len})
    endif()
  endforeach()
  set(${out} ${_best} PARENT_SCOPE)
endfunction()

set(_faults "")
# Each folder with its subfolders; a file takes the rank of the longest listed folder that holds
# it, so a subfolder is held to the downward rule like its parent (or to its own rank if listed).
set(_files "")
foreach(folder IN LISTS _folders)
  if(NOT IS_DIRECTORY "${ROOT}/${folder}")
    continue()
  endif()
  file(GLOB_RECURSE _found RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  list(APPEND _files ${_found})
endforeach()
list(REMOVE_DUPLICATES _files)
foreach(file IN LISTS _files)
  _rank_of("${file}" _own)
  file(STRINGS "${ROOT}/${file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS _includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" _target "${line}")
    if(_target MATCHES "^(tests|bench)/")
      list(APPEND _faults "${file} includes ${_target} (test or benchmark code)")
      continue()
    endif()
    _rank_of("${_target}" _rank)
    if(_rank GREATER _own)
      list(APPEND _faults "${file} includes ${_target} from a folder above its own")
    endif()
  endforeach()
endforeach()

# Paths that lead out of the project.
file(GLOB_RECURSE _all RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.cpp" "${ROOT}/*.cmake"
     "${ROOT}/*CMakeLists.txt" "${ROOT}/*.sh" "${ROOT}/*.json")
list(FILTER _all EXCLUDE REGEX "^(build|\\.git)/")
foreach(file IN LISTS _all)
  if(file STREQUAL "tests/layout/check_layers.cmake")
    continue()
  endif()
  file(STRINGS "${ROOT}/${file}" _hits REGEX "\\.\\./shared|/work/shared|SHARED_DIR")
  foreach(hit IN LISTS _hits)
    string(STRIP "${hit}" hit)
    list(APPEND _faults "${file} names a path outside the project: ${hit}")
  endforeach()
endforeach()

# Files the program writes into its working folder (the solved-problems database, autosaved
# registers, generated tables, logs) belong to no commit: a run in the checkout must not turn
# into a tracked fixture. Checked only where the tree is a git checkout.
if(EXISTS "${ROOT}/.git")
  find_program(_git git)
  if(_git)
    execute_process(COMMAND "${_git}" -C "${ROOT}" ls-files
                    OUTPUT_VARIABLE _tracked RESULT_VARIABLE _git_rc ERROR_QUIET)
    if(_git_rc EQUAL 0)
      string(REPLACE "\n" ";" _tracked "${_tracked}")
      foreach(file IN LISTS _tracked)
        if(file MATCHES "^(SolvedProblemsDB|SavedTmpRegisterData|SavedTmpSyzygyData|Precalc|CustomPrecalc)/")
          list(APPEND _faults "${file} is a file the program generates, tracked at the root")
        endif()
      endforeach()
    endif()
  endif()
endif()

if(_faults)
  list(JOIN _faults "\n  " _text)
  message(FATAL_ERROR "layout faults:\n  ${_text}")
endif()
message(STATUS "layout: every include runs downward; nothing outside the project is named")
