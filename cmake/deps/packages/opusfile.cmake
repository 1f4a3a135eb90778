# opusfile (Debian source package opusfile): Ogg Opus music, static (BSD licence); builds on libogg
# and opus. No network streams, documentation or examples. See ../CMakeLists.txt.
tessora_dependency(opusfile -DOP_DISABLE_HTTP=ON -DOP_DISABLE_DOCS=ON -DOP_DISABLE_EXAMPLES=ON)
