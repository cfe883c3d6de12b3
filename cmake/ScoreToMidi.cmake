# cmake -DABC2MIDI=... -DSCORE=score.abc -DMIDI=score.mid -P ScoreToMidi.cmake
# Turns one ABC score into a MIDI file with abc2midi. abc2midi exits with 0 whatever it finds,
# so any error or warning it prints (a malformed note, voices of different lengths) fails the
# build here, naming the score, and no MIDI file is left behind.
execute_process(
  COMMAND ${ABC2MIDI} ${SCORE} -o ${MIDI} -quiet -silent
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
set(messages "${out}${err}")
if(NOT status EQUAL 0 OR messages MATCHES "Error|Warning" OR NOT EXISTS ${MIDI})
  file(REMOVE ${MIDI})
  message(FATAL_ERROR "abc2midi cannot read the score ${SCORE}:\n${messages}")
endif()
