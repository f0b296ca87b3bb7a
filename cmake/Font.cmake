# PLACEHOLDER: the text-mode font is generated here from a Debian console font.
set(CHROMASWIRLER_FONT_SOURCES "")
