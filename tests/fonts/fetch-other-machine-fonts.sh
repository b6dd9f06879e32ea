#!/usr/bin/env bash
# Usage: fetch-other-machine-fonts.sh <folder>
#
# Makes <folder>/fonts.conf: this machine's fontconfig configuration as it
# would be with the fonts a machine gains from ghostscript (fonts-urw-base35,
# whose Standard Symbols PS answers for "Symbol") and from fonts-liberation2
# installed, together with a desktop's own rendering choice. The packages come
# from Debian's archive through apt and are unpacked into <folder>, never
# installed. same-drawing-with-other-fonts.sh draws under it.
set -euo pipefail

folder=$(realpath -m "$1")
packages=(fonts-urw-base35 fonts-liberation2)
[ -f "$folder/fonts.conf" ] && exit 0

sudo=sudo
download=(apt-get download -qq)
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
    download+=(-o APT::Sandbox::User=root)  # apt's own user may not reach the folder
fi
rm -rf "$folder"
mkdir -p "$folder/debs" "$folder/root" "$folder/cache"
cd "$folder/debs"
if ! "${download[@]}" "${packages[@]}"; then
    $sudo apt-get update -qq
    "${download[@]}" "${packages[@]}"
fi
for deb in *.deb; do
    dpkg -x "$deb" "$folder/root"
done

{
    echo '<?xml version="1.0"?>'
    echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
    echo '<fontconfig>'
    echo "  <cachedir>$folder/cache</cachedir>"
    echo "  <dir>$folder/root/usr/share/fonts</dir>"
    # The rules each package links into /etc/fonts/conf.d.
    for link in "$folder"/root/etc/fonts/conf.d/*.conf; do
        [ -L "$link" ] && echo "  <include>$folder/root$(readlink "$link")</include>"
    done
    echo '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>'
    echo '  <match target="font">'
    echo '    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>'
    echo '    <edit name="rgba" mode="assign"><const>rgb</const></edit>'
    echo '  </match>'
    echo '</fontconfig>'
} > "$folder/fonts.conf.tmp"
mv "$folder/fonts.conf.tmp" "$folder/fonts.conf"
