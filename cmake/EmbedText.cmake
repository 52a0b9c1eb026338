# cmake -DIN=file -DOUT=file.cpp -DNAME=symbol -P EmbedText.cmake
# Writes a C++ file that defines `extern const char NAME[]` as IN's text.
file(READ ${IN} text)
file(WRITE ${OUT} "// Generated from ${IN}; edit that file.\nextern const char ${NAME}[];\nconst char ${NAME}[] = R\"kbtext(${text})kbtext\";\n")
