# Who the package says made it and which Debian release it is for:
#   QUILLMOOR_PACKAGE_MAINTAINER   the Maintainer field and the changelog's signature
#   QUILLMOOR_PACKAGE_REVISION     the Debian revision, e.g. 1~deb13u1
#   QUILLMOOR_PACKAGE_VERSION      upstream version and revision, e.g. 1.1.0-1~deb13u1
#   QUILLMOOR_CHANGELOG_DISTRIBUTION  the release named in the changelog entry

# The maintainer: configured, or else the person building, found the way dch finds them.
set(QUILLMOOR_PACKAGE_MAINTAINER "${QUILLMOOR_MAINTAINER}")
if(NOT QUILLMOOR_PACKAGE_MAINTAINER)
  set(name "$ENV{DEBFULLNAME}")
  if(NOT name)
    set(name "$ENV{NAME}")
  endif()
  set(mail "$ENV{DEBEMAIL}")
  if(NOT mail)
    set(mail "$ENV{EMAIL}")
  endif()
  if(mail MATCHES "^(.*[^ ]) *<(.+)>$")  # "Name <address>" in the mail variable
    if(NOT name)
      set(name "${CMAKE_MATCH_1}")
    endif()
    set(mail "${CMAKE_MATCH_2}")
  endif()
  if(mail)
    if(NOT name)
      set(name "Quillmoor developers")
    endif()
    set(QUILLMOOR_PACKAGE_MAINTAINER "${name} <${mail}>")
  endif()
endif()
# Debian requires a Maintainer of the form "Name <address>" (lintian: malformed-contact without one),
# and a host name such as "localhost" or a single label is an error too. So with nothing configured,
# the field uses the top-level domain that RFC 2606 reserves as never resolving: it says plainly
# that no address was given, and reaches nobody.
if(NOT QUILLMOOR_PACKAGE_MAINTAINER)
  set(QUILLMOOR_PACKAGE_MAINTAINER "Quillmoor developers <no-address-configured@quillmoor.invalid>")
  message(STATUS "No maintainer address configured (QUILLMOOR_MAINTAINER, DEBEMAIL or EMAIL): the package names none")
endif()

# The revision: Debian's backport style names the release (~debNu1), so a package built on an
# older release sorts below one built on a newer release and below a plain 1 (unstable, or a
# system that is not Debian).
if(QUILLMOOR_DEBIAN_REVISION)
  set(QUILLMOOR_PACKAGE_REVISION "${QUILLMOOR_DEBIAN_REVISION}")
  set(QUILLMOOR_CHANGELOG_DISTRIBUTION unstable)
else()
  set(os_id "")
  set(os_version "")
  set(os_codename "")
  if(EXISTS /etc/os-release)
    file(STRINGS /etc/os-release os_release)
    foreach(line IN LISTS os_release)
      if(line MATCHES "^ID=\"?([^\"]*)\"?$")
        set(os_id "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^VERSION_ID=\"?([0-9]+)\"?$")
        set(os_version "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^VERSION_CODENAME=\"?([^\"]*)\"?$")
        set(os_codename "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  # Testing has no VERSION_ID; its /etc/debian_version reads like "forky/sid" and the number is the
  # one the code name will carry when released.
  set(testing_numbers forky=14 duke=15)
  if(os_id STREQUAL "debian" AND NOT os_version)
    foreach(pair IN LISTS testing_numbers)
      string(REPLACE "=" ";" pair "${pair}")
      list(GET pair 0 codename)
      list(GET pair 1 number)
      if(os_codename STREQUAL codename)
        set(os_version ${number})
      endif()
    endforeach()
  endif()
  if(os_id STREQUAL "debian" AND os_version)
    set(QUILLMOOR_PACKAGE_REVISION "1~deb${os_version}u1")
    set(QUILLMOOR_CHANGELOG_DISTRIBUTION "${os_codename}")
  else()
    set(QUILLMOOR_PACKAGE_REVISION 1)
    set(QUILLMOOR_CHANGELOG_DISTRIBUTION unstable)
  endif()
  if(NOT QUILLMOOR_CHANGELOG_DISTRIBUTION)
    set(QUILLMOOR_CHANGELOG_DISTRIBUTION unstable)
  endif()
endif()
set(QUILLMOOR_PACKAGE_VERSION "${PROJECT_VERSION}-${QUILLMOOR_PACKAGE_REVISION}")
message(STATUS "Package: quillmoor ${QUILLMOOR_PACKAGE_VERSION} for ${QUILLMOOR_CHANGELOG_DISTRIBUTION}, maintainer ${QUILLMOOR_PACKAGE_MAINTAINER}")
