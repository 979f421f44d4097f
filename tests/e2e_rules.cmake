# Read by ctest after the replayed games' tests are listed (vx_e2e_tests): each test's time
# limit, the network lock and the long walks' label, by rule, so that a new test needs no line
# here.
#
# The limit: every replayed test gets the same one, and the test support library checks, as
# each game starts, that the games the test has played so far, one after another at their own
# limits, end well inside it (tests/support/runner_limits.h). A game that runs too long is
# ended by its own limit (kGameLimitMs, tests/support/game_run.h: room for a machine loaded
# five times over) and its test says what the game showed; ctest's limit never comes first.
# The longest tests play two games in a row.
set(vx_e2e_test_seconds 1300)
# The lock: the processes of a network game run at their own pace, and their replays count
# passes; beside another network game on a loaded machine one of them falls far behind the
# others. Every test of a suite whose name begins with "Net" takes its turn with the lock (the
# rest of the suite still runs beside it); the support library fails a test of any other
# suite that starts several games at once. The locked tests, one after another, are the
# longest chain of a run (in a release run on a loaded machine, 540 s of the replayed games'
# 1430): they cost more, so that ctest starts the next of them as soon as the lock is free.
#
# The label "walk": the suites of long single-player walks through the world (fights, talks,
# the creation screen, the building). The checked build plays them several times slower than
# the release build; scripts/test runs them there on 8 cores or more, and
# VORNAK_CHECKED_TESTS=games leaves them out.
set(vx_e2e_walks BuildingWalk CharCreateRun ChestOpen ExitLabel FirstGame HeroFight HudPages LockPick
  MonsterFight NpcTalk PlacedMonsters SpellCast/BarSpell StorekeeperFight TreeWalk WayOut)
foreach(t IN LISTS vx_e2e_tests)
  if(t MATCHES "^e2e[.]Net")
    set(lock 1)
    set_tests_properties("${t}" PROPERTIES RESOURCE_LOCK vx_net_game COST 2000)
  else()
    set(lock 0)
  endif()
  string(REGEX REPLACE "^e2e[.]([^.]+)[.].*$" "\\1" suite "${t}")
  list(FIND vx_e2e_walks "${suite}" walk)
  if(walk GREATER -1)
    set_tests_properties("${t}" PROPERTIES LABELS walk)
  endif()
  set_tests_properties("${t}" PROPERTIES TIMEOUT ${vx_e2e_test_seconds}
    ENVIRONMENT "VORNAK_TEST_LIMIT_S=${vx_e2e_test_seconds};VORNAK_TEST_NET_LOCK=${lock}")
endforeach()
