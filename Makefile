# The two commands of the README. `make run` installs and builds only what
# the program needs (debian-packages.txt); `make test` adds what the tests
# need (debian-packages-tests.txt) and builds them in the same directory.
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)
# Where `make install` puts the program, and `make uninstall` takes it from:
# $(DESTDIR)$(PREFIX)/bin, share/man/man1 and share/ansiscope/samples.
# Their recipes read both from the environment, so that no value of theirs
# is ever read as shell words.
PREFIX ?= /usr/local
DESTDIR ?=
install uninstall check-prefix: export PREFIX := $(PREFIX)
install uninstall check-prefix: export DESTDIR := $(DESTDIR)

.PHONY: run test configure configure-tests deps deps-tests clean install uninstall check-prefix

# The program alone, so that the menu is up as soon as it is built.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target ansiscope
	cd samples && ../$(BUILD)/ansiscope

test: configure-tests
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: check-prefix configure
	cmake --build $(BUILD) -j $(JOBS) --target ansiscope
	cmake --install $(BUILD) --prefix "$$PREFIX"

uninstall: check-prefix
	cmake -P cmake/Uninstall.cmake

check-prefix:
	@case "$$PREFIX" in /*) ;; *) echo "PREFIX must be an absolute path, not '$$PREFIX'" >&2; exit 2 ;; esac

# One build directory for both: turning the tests on or off changes no
# compile of the program, so neither command rebuilds what the other built.
configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DANSISCOPE_TESTS=OFF >/dev/null

configure-tests: deps-tests
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DANSISCOPE_TESTS=ON >/dev/null

deps:
	@sh scripts/install-deps.sh debian-packages.txt

deps-tests:
	@sh scripts/install-deps.sh debian-packages.txt debian-packages-tests.txt

clean:
	rm -rf $(BUILD)
