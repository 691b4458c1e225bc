# Sourced by the test scripts: gives them, and Wine under them, a UTF-8 locale when the caller has
# none. A minimal Debian sets no LANG at all; Wine then takes file names for ASCII and every test with
# a name such as "Übung" fails. C.UTF-8 comes with Debian's C library; where it is missing, the
# locales package is installed and it is generated.
ovs_utf8_locale() {
    if [ "$(locale charmap 2>/dev/null)" = "UTF-8" ]; then return 0; fi
    if ! locale -a 2>/dev/null | grep -qix 'c\.utf-\?8'; then
        local sudo=""
        if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
        echo "Generating the C.UTF-8 locale (the tests need a UTF-8 locale)"
        if ! command -v localedef >/dev/null; then
            $sudo apt-get update -qq
            DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends locales
        fi
        $sudo localedef -i POSIX -f UTF-8 C.UTF-8 2>/dev/null || true
    fi
    # LC_ALL and LC_CTYPE would override LANG for the character set; the other categories stay.
    unset LC_ALL
    export LANG=C.UTF-8 LC_CTYPE=C.UTF-8
}
ovs_utf8_locale
