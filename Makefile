# The two commands of the README. Both install what the build needs first.
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build deps clean

run: build
	cd samples && ../$(BUILD)/ansiscope

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@sh scripts/install-deps.sh

clean:
	rm -rf $(BUILD)
