# The two commands of the README. Both install what the build needs first.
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

.PHONY: run test configure deps clean install uninstall check-prefix

# The program alone, so that the menu is up as soon as it is built.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target ansiscope
	cd samples && ../$(BUILD)/ansiscope

test: configure
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: check-prefix configure
	cmake --build $(BUILD) -j $(JOBS) --target ansiscope
	cmake --install $(BUILD) --prefix "$$PREFIX"

uninstall: check-prefix
	cmake -P cmake/Uninstall.cmake

check-prefix:
	@case "$$PREFIX" in /*) ;; *) echo "PREFIX must be an absolute path, not '$$PREFIX'" >&2; exit 2 ;; esac

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

deps:
	@sh scripts/install-deps.sh

clean:
	rm -rf $(BUILD)
