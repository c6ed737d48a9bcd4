# Checks the folder layering of the product: a folder includes headers only from its own folder
# and from the folders below it, never from tests/ or bench/, and no file of the project names a
# path outside it (a user's clone has nothing beside it).
#   cmake -DROOT=<source dir> -P check_layers.cmake
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source dir> -P check_layers.cmake")
endif()

# Bottom to top. The endgame tables sit on the core alone and the online client on the problem
# record, so the registers and the search may call them. The programs share one rank.
#
# The engine: the heuristics' board-only patterns (engine/patterns), which the search asks too,
# and the search state every folder shares (engine/state) lie lowest. Inside the search the node
# tests lie below the hook tables, the register and table stores, the run's progress
# and logs, the shortcuts (short mate searches and probes), the search modes and, on top, the
# recursive search with the solve that starts it. The thread drivers come next. The position
# tests of the heuristics sit below everything that asks them; inside the heuristics the probes
# below the relaxation and the sea snake, and the detection, which runs them all, on top. The
# node check applies their patterns, and the ordering's scorers and trial run the node check;
# inside the ordering the reply scorers lie below the white scorer, the move trial and the
# candidate scorer. The forced-mate candidate lists and the level spawners read none of these
# three and neither reads the other: they share a rank above the ordering and below the level
# searches and the worker loops, which read them and the ordering (and again not each other).
set(_folders platform core tables problem online registers/temporary
             engine/patterns engine/state
             engine/search engine/search/node engine/search/hooks engine/search/stores
             engine/search/run engine/search/shortcuts engine/search/modes engine/search/main
             engine/threads
             engine/heuristics/positions
             engine/heuristics engine/heuristics/probes engine/heuristics/relaxation
             engine/heuristics/seasnake engine/heuristics/detection
             engine/nodecheck
             engine/ordering engine/ordering/replies engine/ordering/white_scorer
             engine/ordering/trial engine/ordering/candidates
             engine/forcedmate engine/spawn engine/levelmate engine/workers solving ui tools)
set(_ranks   0 10 20 30 40 50
             52 55
             60 61 62 63
             64 65 66 67
             70
             75
             80 81 82
             83 84
             85
             86 87 88
             89 90
             92 92 94 94 96 100 100)

# The recursive search calls the parts below it, and some of them search again: a shortcut or a
# store asks the search itself, a node test runs a node's mate tests, the white scorer scores
# through the candidate scorer, whose trial scores with it. These headers are the only ones a
# lower subfolder of the same folder may include: each is a way back into the search that called
# it, not a dependency to layer.
set(_callbacks engine/search/main/find_mate.h engine/search/main/find_mate_entry.h
               engine/search/shortcuts/node_mate_tests.h engine/search/shortcuts/plain_mate_check.h
               engine/ordering/candidates/candidate_scorer.h)

list(LENGTH _folders _nfolders)
list(LENGTH _ranks _nranks)
if(NOT _nfolders EQUAL _nranks)
  message(FATAL_ERROR "check_layers: ${_nfolders} folders but ${_nranks} ranks")
endif()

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
    list(FIND _callbacks "${_target}" _callback)
    if(_callback GREATER -1)
      string(REGEX REPLACE "^([^/]+/[^/]+)/.*" "\\1" _home "${_target}")
      string(FIND "${file}" "${_home}/" _at)
      if(_at EQUAL 0)
        continue()
      endif()
    endif()
    if(_rank GREATER _own)
      list(APPEND _faults "${file} includes ${_target} from a folder above its own")
    endif()
  endforeach()
endforeach()

# The link graph: a folder's library (or program) links only the libraries of folders ranked
# below its own; two folders of one rank link neither the other. The libraries are named where
# their folder's build file makes them.
set(_libs "")
set(_lib_folders "")
set(_link_files "")
foreach(folder IN LISTS _folders)
  if(IS_DIRECTORY "${ROOT}/${folder}")
    file(GLOB_RECURSE _found RELATIVE "${ROOT}" "${ROOT}/${folder}/CMakeLists.txt")
    list(APPEND _link_files ${_found})
  endif()
endforeach()
list(REMOVE_DUPLICATES _link_files)
foreach(file IN LISTS _link_files)
  file(READ "${ROOT}/${file}" _text)
  string(REGEX MATCHALL "tarnwick_add_library\\([ \t\n]*tarnwick_[a-z_]+" _made "${_text}")
  get_filename_component(_dir "${file}" DIRECTORY)
  foreach(m IN LISTS _made)
    string(REGEX REPLACE ".*(tarnwick_[a-z_]+)$" "\\1" _name "${m}")
    list(APPEND _libs "${_name}")
    list(APPEND _lib_folders "${_dir}")
  endforeach()
endforeach()
foreach(file IN LISTS _link_files)
  file(READ "${ROOT}/${file}" _text)
  get_filename_component(_dir "${file}" DIRECTORY)
  _rank_of("${_dir}/" _own)
  string(REGEX MATCHALL "(tarnwick_add_library|target_link_libraries)\\([^)]*\\)" _calls "${_text}")
  foreach(call IN LISTS _calls)
    string(REGEX MATCHALL "tarnwick_[a-z_]+" _names "${call}")
    list(POP_FRONT _names)   # the library made, or the target linked
    foreach(name IN LISTS _names)
      list(FIND _libs "${name}" _i)
      if(_i EQUAL -1)
        continue()   # the build options, or a library of no folder
      endif()
      list(GET _lib_folders ${_i} _dep_dir)
      if(_dep_dir STREQUAL _dir)
        continue()
      endif()
      _rank_of("${_dep_dir}/" _rank)
      if(_rank GREATER_EQUAL _own)
        list(APPEND _faults "${file} links ${name} (${_dep_dir}) from a folder not below its own")
      endif()
    endforeach()
  endforeach()
endforeach()

# Every folder of product code has its rank: a folder left out of the list would escape both checks.
file(GLOB _tops RELATIVE "${ROOT}" "${ROOT}/*")
foreach(top IN LISTS _tops)
  if(NOT IS_DIRECTORY "${ROOT}/${top}" OR top MATCHES "^(tests|bench|build|docs|data|cmake|\\..*)$")
    continue()
  endif()
  file(GLOB_RECURSE _sources RELATIVE "${ROOT}" "${ROOT}/${top}/*.h" "${ROOT}/${top}/*.cpp")
  foreach(source IN LISTS _sources)
    _rank_of("${source}" _rank)
    if(_rank EQUAL -1)
      get_filename_component(_dir "${source}" DIRECTORY)
      list(APPEND _faults "${_dir} holds product code but has no rank")
      break()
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
message(STATUS "layout: every include and every link runs downward; nothing outside the project is named")
