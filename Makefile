# The two commands of the README. Both install what the build needs first.
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test configure deps clean

# The program alone, so that the menu is up as soon as it is built.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target ansiscope
	cd samples && ../$(BUILD)/ansiscope

test: configure
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

deps:
	@sh scripts/install-deps.sh

clean:
	rm -rf $(BUILD)
