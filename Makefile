# The README's two commands: `make play` and `make test`.
PRESET ?= release
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: play test deps configure build bench asan-test clean

play: build
	$(BUILD)/magpile play

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

deps:
	bash scripts/deps.sh

configure: deps
	cmake --preset $(PRESET) > /dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

bench: build
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	bash scripts/bench.sh $(BUILD)

clean:
	rm -rf build
