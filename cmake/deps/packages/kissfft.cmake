# kissfft (Debian source package kissfft): the spectrum's transform, in float. See ../CMakeLists.txt.
tessora_dependency(kissfft
  -DKISSFFT_DATATYPE=float -DKISSFFT_STATIC=ON -DKISSFFT_PKGCONFIG=ON
  -DKISSFFT_TEST=OFF -DKISSFFT_TOOLS=OFF -DKISSFFT_OPENMP=OFF
  -DCMAKE_PROJECT_kissfft_INCLUDE=${CMAKE_CURRENT_LIST_DIR}/kissfft-strip-fast-math.cmake)
