# Puts a freshly drawn gallery in place: cmake -DFROM=staging -DTO=docs/presets
# -P SyncGallery.cmake. Every PNG of FROM is copied into TO (an unchanged one
# is left untouched), and every PNG of TO that FROM lacks, a picture of a
# preset that is gone or renamed, is removed.
cmake_minimum_required(VERSION 3.25)

file(GLOB drawn RELATIVE "${FROM}" "${FROM}/*.png")
if(NOT drawn)
  message(FATAL_ERROR "${FROM} holds no pictures: the gallery was not drawn")
endif()
file(MAKE_DIRECTORY "${TO}")
file(GLOB present RELATIVE "${TO}" "${TO}/*.png")
foreach(name IN LISTS present)
  if(NOT name IN_LIST drawn)
    message(STATUS "Removing ${TO}/${name}: no preset has that name any more")
    file(REMOVE "${TO}/${name}")
  endif()
endforeach()
foreach(name IN LISTS drawn)
  file(COPY_FILE "${FROM}/${name}" "${TO}/${name}" ONLY_IF_DIFFERENT)
endforeach()
