# Shortcuts for developers; the README's commands are scripts/build.sh run|test.
.PHONY: run test format clean

run:
	./scripts/build.sh run

test:
	./scripts/build.sh test

format:
	clang-format -i $$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp')

clean:
	rm -rf build
